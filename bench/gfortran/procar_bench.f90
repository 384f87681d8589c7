! The work of bench/bench_procar.cpp done by gfortran: writes the same PROCAR (60 k-points,
! 120 bands, 100 ions, band blocks of 3*nions+6 records) and reads it for the last k-point with
! the reader's own loop: a fixed layout for the counts line, free-form reads for the band and ion
! records, and every other record passed over by an empty free-form read.
!   sh procar_bench.sh   (or: gfortran -O2 -o procar_bench procar_bench.f90 && ./procar_bench)
program procar_bench
  implicit none
  integer, parameter :: nk = 60, nb = 120, ni = 100, u = 41, repeats = 3
  real(8) :: c2mo(nb, 9 * ni), eps(nb), occ(nb), t0, best
  integer :: r, nkpts, nbands, nions
  character(len=*), parameter :: fname = 'procar_bench_gfortran.txt'

  call generate()
  best = huge(1d0)
  do r = 1, repeats
    t0 = now_ms()
    call read_procar(nk)
    best = min(best, now_ms() - t0)
  end do
  if (nkpts /= nk .or. abs(c2mo(nb, 9 * ni) - value(nk, nb, ni, 9)) > 1d-9) then
    write(*, *) 'wrong values read'
    stop 1
  end if
  write(*, '(a,f10.1,a)') 'read_procar, last k-point ', best, ' ms'
  open(u, file=fname, status='old')
  close(u, status='delete')
contains
  real(8) function now_ms()
    integer(8) :: c, rate
    call system_clock(c, rate)
    now_ms = real(c, 8) * 1d3 / real(rate, 8)
  end function

  real(8) function value(j, b, i, col)
    integer, intent(in) :: j, b, i, col
    value = mod(i * 7 + b * 3 + j + col, 1000) / 1000d0
  end function

  subroutine generate()
    integer :: j, b, i, k, col
    real(8) :: v(10)
    open(u, file=fname, status='replace')
    write(u, '(a)') 'PROCAR lm decomposed + phase'
    write(u, '(a,i5,a,i4,a,i4)') '# of k-points:', nk, '         # of bands:', nb, '         # of ions:', ni
    do j = 1, nk
      write(u, '(a)') ''
      write(u, '(a,i4,a)') ' k-point ', j, ' :    0.06250000 0.06250000 0.06250000     weight = 0.00390625'
      do b = 1, nb
        if (b == 1) then
          write(u, '(a)') ''
        else
          write(u, '(a)') ' '
        end if
        write(u, '(a,i4,a,f14.8,a,f12.8)') 'band', b, ' # energy', -50d0 + 0.5d0 * b + 0.001d0 * j, ' # occ.', &
            merge(1d0, 0d0, b <= 60)
        write(u, '(a)') ' '
        write(u, '(a)') 'ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot'
        do i = 1, ni
          do col = 1, 9
            v(col) = value(j, b, i, col)
          end do
          v(10) = sum(v(1:9))
          write(u, '(i3,10f7.3)') i, v
        end do
        write(u, '(a3,10f7.3)') 'tot', (0.5d0, col = 1, 10)
        write(u, '(a)') 'ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2'
        do k = 1, 2 * ni
          write(u, '(i3,9f7.3)') (k + 1) / 2, (-value(j, b, k, col), col = 1, 9)
        end do
      end do
    end do
    close(u)
  end subroutine

  subroutine skip(n)
    integer, intent(in) :: n
    integer :: k
    do k = 1, n
      read(u, *)
    end do
  end subroutine

  subroutine read_procar(kpsel)
    integer, intent(in) :: kpsel
    character(len=80) :: first
    character(len=14) :: l14
    character(len=20) :: l20
    character(len=19) :: l19
    character(len=4) :: w4, w4b
    character(len=1) :: w1, w1b
    character(len=6) :: w6
    integer :: j, b, i, iband, ion
    real(8) :: cols(9), tot, e, o
    open(u, file=fname, status='old')
    read(u, *) first
    read(u, '(a14,i5,a20,i4,a19,i4)') l14, nkpts, l20, nbands, l19, nions
    do j = 1, nkpts
      call skip(2)
      do b = 1, nbands
        if (j /= kpsel) then
          call skip(3 * nions + 6)
          cycle
        end if
        call skip(1)
        read(u, *) w4, iband, w1, w6, e, w1b, w4b, o
        eps(b) = e
        occ(b) = o
        call skip(2)
        do i = 1, nions
          read(u, *) ion, cols, tot
          c2mo(b, 9 * (i - 1) + 1:9 * i) = cols
        end do
        call skip(2 + 2 * nions)
      end do
    end do
    close(u)
  end subroutine
end program
