! The work of bench/bench_io.cpp done by gfortran: one million free-form records of three reals,
! and the same with the layout (3(f21.16,1x)), written to and read from a file; then the free-form
! file passed over record by record (a read without items).
!   gfortran -O2 -o io_bench io_bench.f90 && ./io_bench
program io_bench
  implicit none
  integer, parameter :: n = 1000000, u = 40, repeats = 3
  integer :: r
  real(8) :: t(5), best(5)
  best = huge(1d0)
  do r = 1, repeats
    call run(t)
    best = min(best, t)
  end do
  write(*, '(a,f10.1,a)') 'free-form write  ', best(1), ' ms'
  write(*, '(a,f10.1,a)') 'free-form read   ', best(2), ' ms'
  write(*, '(a,f10.1,a)') 'layout write     ', best(3), ' ms'
  write(*, '(a,f10.1,a)') 'layout read      ', best(4), ' ms'
  write(*, '(a,f10.1,a)') 'record skip      ', best(5), ' ms'
contains
  real(8) function now_ms()
    integer(8) :: c, rate
    call system_clock(c, rate)
    now_ms = real(c, 8) * 1d3 / real(rate, 8)
  end function

  subroutine run(t)
    real(8), intent(out) :: t(5)
    real(8) :: x, y, z, s, t0
    integer :: i
    s = 0
    t0 = now_ms()
    open(u, file='io_bench_free.txt', status='replace')
    do i = 0, n - 1
      write(u, *) 1d0 + i * 1d-3, -0.5d0 * i, 1d0 / (i + 1d0)
    end do
    close(u)
    t(1) = now_ms() - t0

    t0 = now_ms()
    open(u, file='io_bench_free.txt', status='old')
    do i = 1, n
      read(u, *) x, y, z
      s = s + x + y + z
    end do
    close(u)
    t(2) = now_ms() - t0

    t0 = now_ms()
    open(u, file='io_bench_free.txt', status='old')
    do i = 1, n
      read(u, *)
    end do
    close(u, status='delete')
    t(5) = now_ms() - t0

    t0 = now_ms()
    open(u, file='io_bench_layout.txt', status='replace')
    do i = 0, n - 1
      write(u, '(3(f21.16,1x))') 1d0 + i * 1d-3, -0.5d0 * i * 1d-6, 1d0 / (i + 1d0)
    end do
    close(u)
    t(3) = now_ms() - t0

    t0 = now_ms()
    open(u, file='io_bench_layout.txt', status='old')
    do i = 1, n
      read(u, '(3(f21.16,1x))') x, y, z
      s = s + x + y + z
    end do
    close(u, status='delete')
    t(4) = now_ms() - t0
    if (s == 12345d0) print *, s
  end subroutine
end program
