! Reference records for the layout and free-form engines, as gfortran writes and reads them.
!
! Each output line is one case, fields separated by TABs:
!   W  layout  value...  expected|     a write with the layout (the expected bytes of the file,
!                                      records ended by \n)
!   N  layout  value...  expected|     the same write non-advancing, then an empty free-form write
!   C  layout  value  [layout  value]  expected|   non-advancing writes of one value each, then
!                                      the unit closed (an open record, even empty, is kept)
!   F  *       value...  expected|     a free-form write
!   R  layout  input  iostat  result...|   a read with the layout from a file holding `input`
!   L  *       input  iostat  result...|   a free-form read
! Values and results: i<int4>, j<int8>, d<real8>, r<real4>, l<T|F>, a<text>. Read targets start as
! -99 (numbers), F (logicals) and '#' characters (texts). In texts \n is a line end, \t a TAB and
! \\ a backslash. See README for how the table was made.
module gen
  implicit none
  character, parameter :: tab = achar(9), nl = achar(10)
  integer, parameter :: u = 20
contains

  function esc(s) result(r)
    character(*), intent(in) :: s
    character(:), allocatable :: r
    integer :: k
    r = ''
    do k = 1, len(s)
      select case (s(k:k))
      case ('\')
        r = r // '\\'
      case (achar(10))
        r = r // '\n'
      case (achar(9))
        r = r // '\t'
      case default
        r = r // s(k:k)
      end select
    end do
  end function

  function file_bytes(name) result(s)
    character(*), intent(in) :: name
    character(:), allocatable :: s
    integer :: n
    open(u, file=name, access='stream', form='unformatted', action='read', status='old')
    inquire(unit=u, size=n)
    allocate(character(n) :: s)
    if (n > 0) read(u) s
    close(u)
  end function

  function itoa(k) result(s)
    integer, intent(in) :: k
    character(:), allocatable :: s
    character(24) :: b
    write(b, '(i0)') k
    s = trim(b)
  end function

  function vi(k) result(s)
    integer, intent(in) :: k
    character(:), allocatable :: s
    s = 'i' // itoa(k)
  end function
  function vj(k) result(s)
    integer(8), intent(in) :: k
    character(:), allocatable :: s
    character(24) :: b
    write(b, '(i0)') k
    s = 'j' // trim(b)
  end function
  function vd(x) result(s)
    real(8), intent(in) :: x
    character(:), allocatable :: s
    character(40) :: b
    write(b, '(es25.17e3)') x
    s = 'd' // trim(adjustl(b))
  end function
  function vr(x) result(s)
    real(4), intent(in) :: x
    character(:), allocatable :: s
    character(40) :: b
    write(b, '(es16.8e2)') x
    s = 'r' // trim(adjustl(b))
  end function
  function vl(l) result(s)
    logical, intent(in) :: l
    character(:), allocatable :: s
    if (l) then
      s = 'lT'
    else
      s = 'lF'
    end if
  end function
  function va(t) result(s)
    character(*), intent(in) :: t
    character(:), allocatable :: s
    s = 'a' // esc(t)
  end function

  ! --- writes ----------------------------------------------------------------------------------

  subroutine begin()
    open(u, file='gf_out.txt', status='replace', form='formatted', action='write')
  end subroutine

  subroutine finish(tag, fmt, vals)
    character(*), intent(in) :: tag, fmt, vals
    close(u)
    if (len(vals) > 0) then
      write(*, '(a)') tag // tab // fmt // tab // vals // tab // esc(file_bytes('gf_out.txt')) // '|'
    else
      write(*, '(a)') tag // tab // fmt // tab // esc(file_bytes('gf_out.txt')) // '|'
    end if
  end subroutine

  function join_d(x) result(s)
    real(8), intent(in) :: x(:)
    character(:), allocatable :: s
    integer :: k
    s = ''
    do k = 1, size(x)
      if (k > 1) s = s // tab
      s = s // vd(x(k))
    end do
  end function
  function join_r(x) result(s)
    real(4), intent(in) :: x(:)
    character(:), allocatable :: s
    integer :: k
    s = ''
    do k = 1, size(x)
      if (k > 1) s = s // tab
      s = s // vr(x(k))
    end do
  end function
  function join_i(x) result(s)
    integer, intent(in) :: x(:)
    character(:), allocatable :: s
    integer :: k
    s = ''
    do k = 1, size(x)
      if (k > 1) s = s // tab
      s = s // vi(x(k))
    end do
  end function
  function join_a(x) result(s)
    character(*), intent(in) :: x(:)
    character(:), allocatable :: s
    integer :: k
    s = ''
    do k = 1, size(x)
      if (k > 1) s = s // tab
      s = s // va(x(k))
    end do
  end function
  function join_l(x) result(s)
    logical, intent(in) :: x(:)
    character(:), allocatable :: s
    integer :: k
    s = ''
    do k = 1, size(x)
      if (k > 1) s = s // tab
      s = s // vl(x(k))
    end do
  end function

  subroutine wd(fmt, x)
    character(*), intent(in) :: fmt
    real(8), intent(in) :: x(:)
    call begin()
    if (fmt == '*') then
      write(u, *) x
      call finish('F', fmt, join_d(x))
    else
      write(u, fmt) x
      call finish('W', fmt, join_d(x))
    end if
  end subroutine
  subroutine wr(fmt, x)
    character(*), intent(in) :: fmt
    real(4), intent(in) :: x(:)
    call begin()
    if (fmt == '*') then
      write(u, *) x
      call finish('F', fmt, join_r(x))
    else
      write(u, fmt) x
      call finish('W', fmt, join_r(x))
    end if
  end subroutine
  subroutine wi(fmt, x)
    character(*), intent(in) :: fmt
    integer, intent(in) :: x(:)
    call begin()
    if (fmt == '*') then
      write(u, *) x
      call finish('F', fmt, join_i(x))
    else
      write(u, fmt) x
      call finish('W', fmt, join_i(x))
    end if
  end subroutine
  subroutine wa(fmt, x)
    character(*), intent(in) :: fmt
    character(*), intent(in) :: x(:)
    call begin()
    if (fmt == '*') then
      write(u, *) x
      call finish('F', fmt, join_a(x))
    else
      write(u, fmt) x
      call finish('W', fmt, join_a(x))
    end if
  end subroutine
  subroutine wl(fmt, x)
    character(*), intent(in) :: fmt
    logical, intent(in) :: x(:)
    call begin()
    if (fmt == '*') then
      write(u, *) x
      call finish('F', fmt, join_l(x))
    else
      write(u, fmt) x
      call finish('W', fmt, join_l(x))
    end if
  end subroutine
  ! Non-advancing: the write, then an empty free-form write that ends the record.
  subroutine ni(fmt, x)
    character(*), intent(in) :: fmt
    integer, intent(in) :: x(:)
    call begin()
    write(u, fmt, advance='no') x
    write(u, *)
    call finish('N', fmt, join_i(x))
  end subroutine
  subroutine na(fmt, x)
    character(*), intent(in) :: fmt
    character(*), intent(in) :: x(:)
    call begin()
    write(u, fmt, advance='no') x
    write(u, *)
    call finish('N', fmt, join_a(x))
  end subroutine
  ! Non-advancing writes, then the unit closed with its record still open.
  subroutine ci(fmt, k)
    character(*), intent(in) :: fmt
    integer, intent(in) :: k
    call begin()
    write(u, fmt, advance='no') k
    call finish('C', fmt, vi(k))
  end subroutine
  subroutine ca(fmt, t)
    character(*), intent(in) :: fmt, t
    call begin()
    write(u, fmt, advance='no') t
    call finish('C', fmt, va(t))
  end subroutine
  subroutine cil(fmt1, k, fmt2, l)
    character(*), intent(in) :: fmt1, fmt2
    integer, intent(in) :: k
    logical, intent(in) :: l
    call begin()
    write(u, fmt1, advance='no') k
    write(u, fmt2, advance='no') l
    call finish('C', fmt1, vi(k) // tab // fmt2 // tab // vl(l))
  end subroutine

  ! --- reads -----------------------------------------------------------------------------------

  subroutine put_input(s)
    character(*), intent(in) :: s
    open(u, file='gf_in.txt', status='replace', access='stream', form='unformatted', action='write')
    write(u) s
    close(u)
    open(u, file='gf_in.txt', status='old', action='read', form='formatted')
  end subroutine

  subroutine rfinish(fmt, input, ios, vals)
    character(*), intent(in) :: fmt, input, vals
    integer, intent(in) :: ios
    character :: tag
    close(u)
    tag = 'R'
    if (fmt == '*') tag = 'L'
    write(*, '(a)') tag // tab // fmt // tab // esc(input) // tab // itoa(ios) // tab // vals // '|'
  end subroutine

  subroutine ri(fmt, input, n)
    character(*), intent(in) :: fmt, input
    integer, intent(in) :: n
    integer :: k(n), ios
    k = -99
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) k
    else
      read(u, fmt, iostat=ios) k
    end if
    call rfinish(fmt, input, ios, join_i(k))
  end subroutine
  subroutine rj(fmt, input, n)
    character(*), intent(in) :: fmt, input
    integer, intent(in) :: n
    integer(8) :: k(n)
    integer :: ios, m
    character(:), allocatable :: s
    k = -99
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) k
    else
      read(u, fmt, iostat=ios) k
    end if
    s = ''
    do m = 1, n
      if (m > 1) s = s // tab
      s = s // vj(k(m))
    end do
    call rfinish(fmt, input, ios, s)
  end subroutine
  subroutine rd(fmt, input, n)
    character(*), intent(in) :: fmt, input
    integer, intent(in) :: n
    real(8) :: x(n)
    integer :: ios
    x = -99
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) x
    else
      read(u, fmt, iostat=ios) x
    end if
    call rfinish(fmt, input, ios, join_d(x))
  end subroutine
  subroutine rr(fmt, input, n)
    character(*), intent(in) :: fmt, input
    integer, intent(in) :: n
    real(4) :: x(n)
    integer :: ios
    x = -99
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) x
    else
      read(u, fmt, iostat=ios) x
    end if
    call rfinish(fmt, input, ios, join_r(x))
  end subroutine
  subroutine rl(fmt, input, n)
    character(*), intent(in) :: fmt, input
    integer, intent(in) :: n
    logical :: x(n)
    integer :: ios
    x = .false.
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) x
    else
      read(u, fmt, iostat=ios) x
    end if
    call rfinish(fmt, input, ios, join_l(x))
  end subroutine
  subroutine ra(fmt, input, n, length)
    character(*), intent(in) :: fmt, input
    integer, intent(in) :: n, length
    character(length) :: x(n)
    integer :: ios
    x = repeat('#', length)
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) x
    else
      read(u, fmt, iostat=ios) x
    end if
    call rfinish(fmt, input, ios, join_a(x))
  end subroutine
  ! An integer, a real and a text of four characters.
  subroutine rida(fmt, input)
    character(*), intent(in) :: fmt, input
    integer :: k, ios
    real(8) :: x
    character(4) :: t
    k = -99
    x = -99
    t = '####'
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) k, x, t
    else
      read(u, fmt, iostat=ios) k, x, t
    end if
    call rfinish(fmt, input, ios, vi(k) // tab // vd(x) // tab // va(t))
  end subroutine
  ! A text of four characters and three reals.
  subroutine radd(fmt, input)
    character(*), intent(in) :: fmt, input
    integer :: ios
    real(8) :: x(3)
    character(4) :: t
    x = -99
    t = '####'
    call put_input(input)
    if (fmt == '*') then
      read(u, *, iostat=ios) t, x
    else
      read(u, fmt, iostat=ios) t, x
    end if
    call rfinish(fmt, input, ios, va(t) // tab // join_d(x))
  end subroutine
  ! The counts line of a PROCAR file: three labels and three integers.
  subroutine rprocar(input)
    character(*), intent(in) :: input
    character(14) :: t1
    character(20) :: t2
    character(19) :: t3
    integer :: k1, k2, k3, ios
    t1 = repeat('#', 14)
    t2 = repeat('#', 20)
    t3 = repeat('#', 19)
    k1 = -99
    k2 = -99
    k3 = -99
    call put_input(input)
    read(u, '(a14,i5,a20,i4,a19,i4)', iostat=ios) t1, k1, t2, k2, t3, k3
    call rfinish('(a14,i5,a20,i4,a19,i4)', input, ios, va(t1) // tab // vi(k1) // tab // va(t2) // tab // &
                 vi(k2) // tab // va(t3) // tab // vi(k3))
  end subroutine
end module gen

program layouts
  use gen
  use, intrinsic :: ieee_arithmetic
  implicit none
  real(8) :: nan8, inf8, third
  real(4) :: nan4, inf4
  character(6) :: six(4)
  character(7) :: colours(13)
  character(1) :: chars(12)
  integer :: k
  integer(8) :: big

  nan8 = ieee_value(1d0, ieee_quiet_nan)
  inf8 = ieee_value(1d0, ieee_positive_inf)
  nan4 = ieee_value(1.0, ieee_quiet_nan)
  inf4 = ieee_value(1.0, ieee_positive_inf)
  third = 1d0 / 3d0

  ! --- integers ---
  call wi('(i4)', [5, -5, 0, 12345, -999, -1000])
  call wi('(i1)', [0, 9, 10, -1])
  call wi('(i5.3)', [7, -7, 12345, 0])
  call wi('(i4.0)', [0, 3])
  call wi('(i3.3)', [-1, 5])
  call wi('(i0)', [123, -5, 0])
  call wi('(i0.0)', [0])
  call wi('(i11)', [huge(1), -huge(1) - 1])
  call wi('(i10)', [-huge(1) - 1])
  big = huge(1_8)
  call begin()
  write(u, '(i20,1x,i0)') big, -big - 1
  call finish('W', '(i20,1x,i0)', vj(big) // tab // vj(-big - 1))
  call begin()
  write(u, '(i19)') -big - 1
  call finish('W', '(i19)', vj(-big - 1))

  ! --- fixed point ---
  call wd('(f4.2)', [0.125d0, 0.375d0, 0.625d0, 0.875d0, 0.135d0, -0.125d0])
  call wd('(f3.0)', [2.5d0, 3.5d0, 0.5d0, -0.5d0, 0.4d0, 1.5d0, 9.5d0])
  call wd('(f5.2)', [-0.001d0, -0.0d0, 0.0d0, 0.004d0, -0.005d0, 0.005d0])
  call wd('(f3.2)', [0.5d0, -0.5d0, 0.994d0, 0.996d0])
  call wd('(f4.2)', [-0.5d0, -0.994d0, 1.0d0])
  call wd('(f4.1)', [0.25d0, 0.35d0, 0.45d0, -0.05d0, 99.95d0, 999.9d0])
  call wd('(f6.2)', [1d10, 999.995d0, 999.994d0, -99.995d0, 1000d0])
  call wd('(f21.16)', [third, -third, 4d0 * atan(1d0), 1d5, -1d-17, 12345.678901234567d0])
  call wd('(f8.3)', [1.0005d0, 2.0005d0, 1.2345d3, -1.2345d3, 1d5])
  call wd('(f0.3)', [1.5d0, -0.25d0, 0.0d0, 123456.0005d0, -0.0004d0])
  call wd('(f0.0)', [0.0d0, 2.5d0, -3.5d0])
  call wd('(f2.0)', [0.4d0, -0.4d0, 9.4d0, 10d0])
  call wd('(f1.0)', [0.4d0, 1d0])
  call wd('(f10.2)', [nan8, inf8, -inf8])
  call wd('(f9.2)', [inf8, -inf8])
  call wd('(f8.2)', [inf8, -inf8])
  call wd('(f3.1)', [inf8, -inf8, nan8])
  call wd('(f4.1)', [-inf8])
  call wd('(f2.1)', [nan8, inf8])
  call wd('(f0.3)', [inf8, -inf8, nan8])
  call wd('(f30.3)', [1d20, -1d25, 123456789.125d0])
  call wd('(f12.2)', [123456789.125d0, 123456789.135d0, -0.015d0])
  call wd('(f13.6)', [-1234.5678901d0, 0.0000005d0, 0.0000015d0, 1d7])
  call wd('(f15.8)', [4.34d0, -0.00000000499d0, 1d-9])
  call wd('(f18.10)', [third, 1d8, -1d7])
  call wd('(f19.10)', [1d8, -1d8])
  call wd('(f7.2)', [5d-3, 1.125d0, -1.125d0, 2.675d0])
  call wd('(f5.2)', [9.995d0, 9.994d0, 10d0])
  call wd('(f6.1)', [1d-300, -1d-300, 5d-324, huge(1d0)])
  call wd('(f9.3)', [1d300])
  call wd('(f40.30)', [0.1d0, 1d-20])
  call wd('(f12.0)', [1d11, 123.5d0, 124.5d0])

  ! --- exponent forms ---
  call wd('(e12.4)', [1d0, -1d0, 0d0, -0d0, 123.456d0, 0.99995d0, 0.99994d0, 9.99995d99, 1d-99])
  call wd('(e11.3)', [1d-101, 1d-100, 1d-99, 1d100, 1d99, 1d-300, 5d-324, huge(1d0)])
  call wd('(e10.3)', [1d100, 1d-101, 1d0, -1d0])
  call wd('(d10.3)', [1d100, 1d99, -1d-5])
  call wd('(e6.1)', [1d0, -1d0, 0.04d0, 0d0])
  call wd('(e5.1)', [1d0])
  call wd('(e13.7)', [-1d0, 1d0, third, -third])
  call wd('(e14.7)', [-1d0, third])
  call wd('(d14.7)', [third, -2d0 / 3d0, 1d-5, 6.02214085774d23, 0d0])
  call wd('(d17.10)', [third, -6.62607004081d-34, 299792458d0, 27.2113957d0])
  call wd('(e16.8)', [third, -1.5d-8, 1d10, 0d0])
  call wd('(3e18.8)', [1d0, 2d0, 3d0, 4d0])
  call wd('(e12.4e3)', [1d0, 1d100, 1d-5, -1d-300])
  call wd('(e12.4e1)', [1d0, 1d9, 1d10, 1d-9, 1d-10])
  call wd('(e10.3e4)', [1d0, -1d0])
  call wd('(e9.2)', [0.125d0, 0.135d0, 0.145d0, 0.155d0])
  call wd('(e8.3)', [1d0, -1d0])
  call wd('(e7.3)', [1d0])
  call wd('(e20.5)', [5d-324, huge(1d0), -tiny(1d0)])
  call wd('(e12.4)', [nan8, inf8, -inf8])
  call wd('(e3.1)', [inf8, -inf8, nan8])
  call wd('(e1.1)', [nan8])
  call wd('(d25.17)', [third, 0.1d0])
  call wd('(e10.3)', [0.99951d0, 0.9995d0, 0.99949d0])
  call wd('(e9.1)', [0.95d0, 0.96d0, 9.5d0, 0.05d0])

  ! --- single precision through the same edits ---
  call wr('(f12.6)', [0.1, -1.5, third_r()])
  call wr('(e14.6)', [0.1, 3.4e38, nearest(0.0, 1.0)])
  call wr('(f20.15)', [0.1])

  ! --- logicals and texts ---
  call wl('(L1)', [.true., .false.])
  call wl('(l3)', [.true., .false.])
  call wl('(2L2,1x,L1)', [.true., .false., .true.])
  call wa('(a)', ['abc  ', 'de   '])
  call wa('(a5)', ['abc     ', 'abcdefgh'])
  call wa('(a1)', ['xyz'])
  call wa('(a10)', ['short'])
  call begin()
  write(u, '(a,"|",a3,"|",a,"|")') '', '', 'x'
  call finish('W', '(a,"|",a3,"|",a,"|")', va('') // tab // va('') // tab // va('x'))
  call begin()
  write(u, *) 'a', '', 'b', 1
  call finish('F', '*', va('a') // tab // va('') // tab // va('b') // tab // vi(1))
  call begin()
  write(u, *) '', 1
  call finish('F', '*', va('') // tab // vi(1))
  call wa('(a,a)', ['ab ', 'cd '])
  chars = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l']
  call wa('(5a1)', chars)
  call wa('(80a1)', chars(1:3))
  call wa('(3a1)', chars(1:7))

  ! --- control edits, literals, groups and reversion ---
  call wi('(I4,3x)', [5])
  call wi('(i4,1x,i4)', [1])
  call wi('(i4,"abc",i4)', [1])
  call wi('(i4,:,"abc",i4)', [1])
  call wi('(i4,"abc")', [1, 2])
  call wi('(2(i3,"|"))', [1, 2, 3])
  call wi('(i2,2(i3,3(i1)))', [1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2])
  call wi('(i1,(i2,i3))', [1, 2, 3, 4, 5])
  call wi('((I4,1x))', [1, 2, 3])
  call wi('(20(2x,i6))', [(k, k = 1, 25)])
  call wi('(40(i6,1x))', [1, 2, 3])
  call wi('(//,5x,8(6x,i4,6x))', [1, 2, 3])
  call wi('(//,5x,8(6x,i4,6x))', [(k, k = 1, 10)])
  call wi('(i2,/,i2)', [1, 2])
  call wi('(i2,2/,i2)', [1, 2])
  call wi('(i2,/)', [1])
  call wi('(/)', [integer ::])
  call wi('(i3,3x,/,i3)', [1, 2])
  call wi('(i2,5x,"a")', [1])
  call wi('("GIVENS:",1H0,10I5)', [1, 2, 3])
  call wi("('GIVENS:',1H0,I4,I3)", [10, 2])
  call wi('(1Hx,2H''",i2)', [5])
  call wi('(i3 , 2x , i3)', [1, 2])
  call wi('(I3,2X,I3)', [1, 2])
  call wi('(i2,"a""b",''c''''d'',i2)', [1, 2])
  call wi('(2i3)', [1, 2, 3, 4, 5])
  call wi('(i3)', [integer ::])
  call wi('(i4," modes will be calculated")', [12])
  call wd('(i4,1x,8(d14.7,2x))', [real(8) ::])
  call wd('(3(f21.16,1x))', [1d0, -2d0, third, 4d0, 5d0])
  call wd('(3(2x,f15.8))', [1d0, -1d0, 1.7320508075688772d0])
  call wd('(16x,2(f8.6,8x))', [0.5d0, 0.25d0])
  call wd('(11x,2(f13.6,3x))', [0.5d0, 0.25d0])
  call wd('(3x,3(f9.3,2x))', [1d0, 2d0, 3d0])
  call wd('(d17.10,2x,d17.10)', [third, -third])
  call wd('(f6.2,"A x ",f6.2,"A x ",f6.2,"A")', [10d0, 20d0, 30.5d0])
  call wd('("Momentum of inertia [3M] / mass_unit.dist**2: ",3(f10.3,2x))', [1d0, 2d0, 3d0])
  call wd('("Rotation by ",1(f5.1,"° "))', [90d0])
  call wd('("Rotation of atoms ",3(f6.1,"° "))', [90d0, -45d0, 1000d0])
  call wd('(" *** Moments d''inertie : ",3(2x,f10.2))', [1d0, 2d0, 3d0])
  call wd('(" -- ",f11.1," K, "," accepted MC attempts, " "ECoulomb:",f18.5," kcal/mol")', [300d0, -1.5d0])
  call wd('("Number of accepted MC attempts is too low."/"You should increase T0 (command line: ""-T0D temp"")")', &
          [real(8) ::])
  call wd('("color isosurface ""user""")', [real(8) ::])
  call wd('("color atoms variable CN ""user"" range ",f6.2,2x,f6.2)', [8d0, 20d0])
  call wd('("Nel: ",f3.0,3x,"[")', [8d0, 20d0])
  call wd('(2(f6.2),:,"end")', [1d0, 2d0])
  call wd('(2(f6.2),"end")', [1d0, 2d0, 3d0])
  call wa('(" ## ",a35,": ",a11, 7x," (")', ['label', '1:2:3'])
  call wa('("Read symbols: ",20(1x,a4))', ['Si  ', 'O   ', 'H   '])
  call wa('(40(a4,3x))', ['Si  ', 'O   '])
  call wa('(" ** Impossible de trouver le texte suivant :",/,a80)', ['needle'])
  call wa('("select (atomno=[",a,"])")', [' 3 7 12'])
  colours = 'x'
  do k = 1, 13
    write(colours(k), '("c",i2.2,"x")') k
  end do
  call wa('("set usercolorscheme ",13("[",a7,"] "))', colours)
  six = ['ab    ', 'cdefgh', 'ij    ', 'k     ']
  call wa('(2a3)', six)

  ! Mixed kinds.
  call begin()
  write(u, '("Atom ",i4," (",a4,") Selected")') 12, 'C   '
  call finish('W', '("Atom ",i4," (",a4,") Selected")', vi(12) // tab // va('C   '))
  call begin()
  write(u, '(a16,L1,a10,i4,a9,i4)') 'Spin polarized: ', .true., ' Nbands: ', 12, ' Nions: ', 4
  call finish('W', '(a16,L1,a10,i4,a9,i4)', va('Spin polarized: ') // tab // vl(.true.) // tab // &
              va(' Nbands: ') // tab // vi(12) // tab // va(' Nions: ') // tab // vi(4))
  call begin()
  write(u, '(i3,2x,a3,2(3x,f13.6),2(3x,f6.2))') 7, 'px', -1.25d0, 0.5d0, 12.345d0, 1000d0
  call finish('W', '(i3,2x,a3,2(3x,f13.6),2(3x,f6.2))', vi(7) // tab // va('px') // tab // vd(-1.25d0) // tab // &
              vd(0.5d0) // tab // vd(12.345d0) // tab // vd(1000d0))
  call begin()
  write(u, '(i8," .",4x,i2,3x,i2,3x,i3,7x,i3,1x,i4,2x,i3," . ",a3,2(2x,f13.6))') 1, 2, 1, 3, 4, 5, 6, 's', &
      0.5d0, -0.25d0
  call finish('W', '(i8," .",4x,i2,3x,i2,3x,i3,7x,i3,1x,i4,2x,i3," . ",a3,2(2x,f13.6))', &
              vi(1) // tab // vi(2) // tab // vi(1) // tab // vi(3) // tab // vi(4) // tab // vi(5) // tab // &
              vi(6) // tab // va('s') // tab // vd(0.5d0) // tab // vd(-0.25d0))
  call begin()
  write(u, '(i4,1x,8(d14.7,2x))') 1, 1d0, 2d0, 3d0
  call finish('W', '(i4,1x,8(d14.7,2x))', vi(1) // tab // vd(1d0) // tab // vd(2d0) // tab // vd(3d0))
  call begin()
  write(u, '(i3,2(f6.2))') 1, 1d0, 2d0, 3d0, 4d0, 5d0
  call finish('W', '(i3,2(f6.2))', vi(1) // tab // vd(1d0) // tab // vd(2d0) // tab // vd(3d0) // tab // &
              vd(4d0) // tab // vd(5d0))
  call begin()
  write(u, '(3x,A4,2x,5(a2,"[",i2,"]"))') 'Si  ', 's ', 1, 'p ', 3
  call finish('W', '(3x,A4,2x,5(a2,"[",i2,"]"))', va('Si  ') // tab // va('s ') // tab // vi(1) // tab // &
              va('p ') // tab // vi(3))
  call begin()
  write(u, '(3(f21.16,1x),2x,a)') 0.5d0, 0.25d0, -0.125d0, 'T T T'
  call finish('W', '(3(f21.16,1x),2x,a)', vd(0.5d0) // tab // vd(0.25d0) // tab // vd(-0.125d0) // tab // &
              va('T T T'))
  call begin()
  write(u, '(i4,"[",f3.1,"]",3x,f7.2,4x,4(f4.0,2x))') 3, 0.5d0, -12.5d0, 1d0, 2d0, 3d0, 4d0
  call finish('W', '(i4,"[",f3.1,"]",3x,f7.2,4x,4(f4.0,2x))', vi(3) // tab // vd(0.5d0) // tab // &
              vd(-12.5d0) // tab // vd(1d0) // tab // vd(2d0) // tab // vd(3d0) // tab // vd(4d0))
  call begin()
  write(u, '(" !! (",a4,1x,i4,") - (",a4,1x,i4,") : ",f4.2,"(covalent threshold: ",f4.2,")")') &
      'O   ', 2, 'H   ', 1, 10.5d0, 1.3d0
  call finish('W', '(" !! (",a4,1x,i4,") - (",a4,1x,i4,") : ",f4.2,"(covalent threshold: ",f4.2,")")', &
              va('O   ') // tab // vi(2) // tab // va('H   ') // tab // vi(1) // tab // vd(10.5d0) // tab // &
              vd(1.3d0))

  ! Many exponent digits: written in full when the field holds them, else asterisks.
  call wd('(e30.3e20)', [1.5d0, -2.5d-300])
  call wd('(e12.3e9)', [1d0])
  call wd('(e900.3e800)', [1d0])

  ! Non-advancing writes.
  call ni('(I4,3x)', [0])
  call ni('((I4,1x))', [1, 2, 3])
  call ni('(i2,/,i2,2x)', [1, 2])
  call na('(80a1)', ['.'])
  call na('(a,3x)', ['ab'])
  call cil('(I5,3X)', 1, '(L2,/)', .true.)
  call ca('(a)', '')
  call ca('(a)', 'ab')
  call ci('(i3,/)', 7)
  call ci('(I4,3x)', 0)

  ! --- free-form writes ---
  call wd('*', [0d0, -0d0, 1d0, -1d0, 0.1d0, nearest(0.1d0, -1d0), 0.09999999999999999d0, 0.5d0])
  call wd('*', [1d16, 1d17, nearest(1d17, -1d0), 99999999999999984d0, 1.2345d16, 123.456d0, third])
  call wd('*', [4d0 * atan(1d0) * 1d10, 1d-5, 1d-100, 1d-300, 5d-324, 2.5d-310, huge(1d0), -huge(1d0)])
  call wd('*', [1d100, 1d300, -1d-10, 6.02214085774d23, 1.0078999996185303d0, 27.211386020965236d0])
  call wd('*', [nan8, inf8, -inf8])
  call wd('*', [0.3d0, 0.7d0, 1.1d0, 2d0 / 3d0, 1d15 / 3d0, 1d16 / 3d0])
  call wd('*', [real(8) ::])
  call wr('*', [1.0, 0.1, 1e9, 1e8, 123456789.0, 1e-20, 0.0, -0.0])
  call wr('*', [3.4e38, nearest(0.0, 1.0), nan4, inf4, -inf4, nearest(0.1, -1.0), 999999999.0, 1.2999999523162842])
  call wi('*', [0, -1, 1, huge(1), -huge(1) - 1])
  call wl('*', [.true., .false., .true.])
  call wa('*', ['ab', 'cd'])
  call wa('*', ['a b ', 'cd  '])
  call begin()
  write(u, *) 'ab', 1, 'cd', 'ef', 2.5d0, .true., 'x', big, -7_8, 1.5, 'y'
  call finish('F', '*', va('ab') // tab // vi(1) // tab // va('cd') // tab // va('ef') // tab // vd(2.5d0) // &
              tab // vl(.true.) // tab // va('x') // tab // vj(big) // tab // vj(-7_8) // tab // vr(1.5) // tab // &
              va('y'))
  call begin()
  write(u, *) 'O-H,000001-000002,', 0.97d0
  call finish('F', '*', va('O-H,000001-000002,') // tab // vd(0.97d0))
  call begin()
  write(u, *) 0.5d0, 0.25d0, 0.125d0, '    ', 'T T T'
  call finish('F', '*', vd(0.5d0) // tab // vd(0.25d0) // tab // vd(0.125d0) // tab // va('    ') // tab // &
              va('T T T'))

  ! --- reads with a layout ---
  call ri('(i5)', ' 1 2 ' // nl, 1)
  call ri('(i3)', nl, 1)
  call ri('(i3,i3)', '12' // nl, 2)
  call ri('(i5)', '  -42' // nl, 1)
  call ri('(i5,i5)', '1,2' // nl, 2)
  call ri('(i5,i5)', '  1,  2' // nl, 2)
  call ri('(i3)', 'abc' // nl, 1)
  call ri('(i2)', '+5' // nl, 1)
  call ri('(i3)', '1.5' // nl, 1)
  call ri('(i11)', ' 2147483648' // nl, 1)
  call ri('(i11)', '-2147483648' // nl, 1)
  call ri('(i3)', '', 1)
  call ri('(i3,/,i3)', '  1' // nl // '  2' // nl, 2)
  call ri('(i3,/,i3)', '  1' // nl, 2)
  call ri('(2i3)', '  1  2' // nl // '  3  4' // nl, 4)
  call ri('(i3,2x,i3)', '  1xx  2' // nl, 2)
  call ri('(i2,3x,i2)', '12abc34' // nl, 2)
  call ri('(i2)', '1' // achar(9) // nl, 1)
  call ri('(i6)', '  12  ' // nl, 1)
  call ri('(i4)', '****' // nl, 1)
  ! A sign with no digit is not an integer; blanks around a sign and its digits are.
  call ri('(i1)', '+' // nl, 1)
  call ri('(i8)', '-' // nl, 1)
  call ri('(3i1)', '+5-90' // nl, 3)
  call ri('(i3)', '  +' // nl, 1)
  call ri('(i4)', ' - 5' // nl, 1)
  call ri('(i4)', '+  ' // nl, 1)
  call rprocar('# of k-points:    1         # of bands:  12         # of ions:   4' // nl)
  call rprocar('# of k-points:  100         # of bands:1024         # of ions:5000' // nl)
  call rprocar('# of k-points:    1         # of bands:   12         # of ions:    4' // nl)
  call rj('(i20)', ' 9223372036854775807' // nl, 1)
  call rj('(i20)', ' 9223372036854775808' // nl, 1)
  call rd('(f8.2)', '1234' // nl, 1)
  call rd('(f8.2)', '12.5' // nl, 1)
  call rd('(f8.2)', '1.5e2' // nl, 1)
  call rd('(f10.3)', '1.5d2' // nl, 1)
  call rd('(f10.3)', '1.5+2' // nl, 1)
  call rd('(f10.3)', '-1.5-2' // nl, 1)
  call rd('(f10.3)', '   1234' // nl, 1)
  call rd('(f10.3)', '   12e1' // nl, 1)
  call rd('(f10.3)', '        ' // nl, 1)
  call rd('(f5.1)', '1 2 3' // nl, 1)
  call rd('(e12.4)', '  0.1234E+02' // nl, 1)
  call rd('(e12.4)', '  0.1234E 02' // nl, 1)
  call rd('(f6.2)', '******' // nl, 1)
  call rd('(f8.3)', '     NaN' // nl, 1)
  call rd('(f8.3)', '     Inf' // nl, 1)
  call rd('(f10.3)', '-Infinity' // nl, 1)
  call rd('(f5.0)', 'abc' // nl, 1)
  call rd('(2f5.1)', '1.0,2.0' // nl, 2)
  call rd('(f5.2)', '.' // nl, 1)
  call rd('(f5.2)', '-.5' // nl, 1)
  call rd('(f5.2)', '+.5' // nl, 1)
  call rd('(f6.1)', '1.5e' // nl, 1)
  call rd('(f6.1)', 'e5' // nl, 1)
  call rd('(f6.1)', '1.2.3' // nl, 1)
  call rd('(f8.1)', '1d400' // nl, 1)
  call rd('(f8.1)', '1d-400' // nl, 1)
  call rd('(f30.1)', '0.1000000000000000055511151231257827' // nl, 1)
  call rd('(d17.10,2x,d17.10)', ' 0.3333333333D+00  -0.3333333333D+00' // nl, 2)
  call rd('(3(f21.16,1x))', '   0.5000000000000000   -0.2500000000000000    0.3333333333333333' // nl, 3)
  call rd('(3f6.2)', '  1.00  2.00' // nl, 3)
  call rd('(f6.2,f6.2)', '  1.00' // nl // '  2.00' // nl, 2)
  call rd('(f8.2,/,f8.2)', '1.0' // nl // '2.0' // nl, 2)
  call rd('(f8.2)', '', 1)
  ! A lone sign in a real field reads as zero.
  call rd('(f5.2)', '+' // nl, 1)
  call rd('(e9.2)', '   -' // nl, 1)
  ! No decimals: read with d = 0 (only an implied decimal point).
  call rd('(e10.0)', '  12345678' // nl, 1)
  call rd('(e10.0)', '  1.5e3' // nl, 1)
  call rd('(d3.0)', '123' // nl, 1)
  call rd('(2d3.0)', '12.3.4' // nl, 2)
  call rr('(f8.2)', '0.1' // nl, 1)
  call rr('(f10.2)', '3.5e38' // nl, 1)
  call ra('(a4)', 'abcdefgh' // nl, 1, 4)
  call ra('(a8)', 'abcdefgh' // nl, 1, 4)
  call ra('(a8)', 'abcdefgh' // nl, 1, 12)
  call ra('(a10)', 'abcdefgh' // nl, 1, 4)
  call ra('(a10)', 'abcdefgh' // nl, 1, 12)
  call ra('(a)', 'abcdefgh' // nl, 1, 4)
  call ra('(a)', 'ab' // nl, 1, 4)
  call ra('(a80)', 'A 22-character title.' // nl, 1, 40)
  call ra('(a80)', repeat('0123456789', 9) // nl, 1, 40)
  call ra('(a80)', repeat('0123456789', 9) // nl, 1, 80)
  call ra('(a80)', nl, 1, 10)
  call ra('(a255)', 'Si O' // nl, 1, 255)
  call ra('(10a1)', 'abc' // nl, 10, 1)
  call ra('(3x,a4)', '123abcdefg' // nl, 1, 4)
  call ra('(a2,1x,a2)', 'ab,cd' // nl, 2, 2)
  call ra('(a3)', 'abc' // nl // 'def' // nl, 2, 3)
  call ra('(a80)', 'tab' // achar(9) // 'x' // nl, 1, 8)
  call ra('(a4)', '', 1, 4)
  ! CR LF line ends: the carriage return is not part of the record.
  call ri('(i3)', '12' // achar(13) // nl, 1)
  call ra('(a)', 'ab' // achar(13) // nl, 1, 5)
  call rida('*', '1 2.5 abc' // achar(13) // nl)
  call rl('(L1)', 'T' // nl, 1)
  call rl('(L1)', 'F' // nl, 1)
  call rl('(L6)', '.true.' // nl, 1)
  call rl('(L5)', '  .F.' // nl, 1)
  call rl('(L2)', ' t' // nl, 1)
  call rl('(L1)', 'x' // nl, 1)
  call rl('(L1)', ' ' // nl, 1)
  call rl('(L3,L3)', 'T,F' // nl, 2)
  call rida('(i3,f6.2,a4)', '  5  1.50abcd' // nl)
  call rida('(i3,f6.2,a4)', '  5  x.50abcd' // nl)
  call radd('(a1,2x,3(f9.3,2x))', 'C    1.000      2.000      3.000' // nl)
  call radd('(a4,3(2x,f18.10))', 'Si        0.5000000000        0.2500000000       -0.1250000000' // nl)

  ! --- free-form reads ---
  call rida('*', '1 2.5 abc' // nl)
  call rida('*', '1,2.5,abc' // nl)
  call rida('*', ' 1 , 2.5 , abc' // nl)
  call rida('*', '1' // nl // '2.5' // nl // 'abc' // nl)
  call rida('*', '1 2.5' // nl)
  call rida('*', '1 2.5 abc extra values' // nl // '99' // nl)
  call rida('*', 'x 2.5 abc' // nl)
  call rida('*', '1 x abc' // nl)
  call rida('*', '1.5 2.5 abc' // nl)
  call rida('*', '1 2.5 ''a b''' // nl)
  call rida('*', '1 2.5 "it''s"' // nl)
  call rida('*', '1 / 2.5 abc' // nl)
  call rida('*', '1 2.5/' // nl)
  call rida('*', '1,,abc' // nl)
  call rida('*', ',2.5,abc' // nl)
  call rida('*', '1 , , abc' // nl)
  call rida('*', '1 2* ' // nl)
  call rida('*', '1 2.5 a/b' // nl)
  call rida('*', '1 2.5 a,b' // nl)
  call rida('*', '1 2.5 abcdefgh' // nl)
  call rida('*', '1 2.5 T' // nl)
  call rida('*', '')
  call rida('*', nl // nl // '  7  8.5  xyz' // nl)
  call rida('*', '1 2.5' // nl // nl // 'abc' // nl)
  call ri('*', '1 2 3' // nl, 3)
  call ri('*', '3*7' // nl, 3)
  call ri('*', '2*7 8' // nl, 3)
  call ri('*', '2* 5' // nl, 3)
  call ri('*', '1,2,3,' // nl, 3)
  call ri('*', '1,' // nl // '2' // nl // '3' // nl, 3)
  call ri('*', '+7 -8 0' // nl, 3)
  call ri('*', '2147483648' // nl, 1)
  call ri('*', '-2147483648' // nl, 1)
  call ri('*', '0*5' // nl, 1)
  call ri('*', '1e3' // nl, 1)
  call ri('*', '12abc' // nl, 1)
  call ri('*', '+ 5' // nl, 2)
  call ri('*', '- 5' // nl, 2)
  call ri('*', '5 +' // nl, 2)
  call ri('*', '2*+' // nl, 2)
  call ri('*', '1;2' // nl, 2)
  call ri('*', '1' // achar(9) // '2' // nl, 2)
  call ri('*', '1' // achar(13) // nl // '2' // achar(13) // nl, 2)
  call rj('*', '9223372036854775807 -9223372036854775808' // nl, 2)
  call rd('*', '1.5d3 1e-5 .5 5. 1.d0 -0.0' // nl, 6)
  call rd('*', '1+3 1.5-2 1E+000 2.5000000000000000E-001' // nl, 4)
  call rd('*', 'NaN Inf -Infinity infinity nan' // nl, 5)
  call rd('*', '1e400 -1e400 1e-400' // nl, 3)
  call rd('*', '0.1000000000000000055511151231257827 4.9406564584124654E-324' // nl, 2)
  call rd('*', '   0.5000000000000000       -0.25000000000000000     ' // nl, 2)
  call rd('*', '1.5q0' // nl, 1)
  call rd('*', '1.5e' // nl, 1)
  call rd('*', '1..5' // nl, 1)
  call rd('*', '0x10' // nl, 1)
  call rd('*', '+ 5' // nl, 2)
  call rd('*', '2*1.5 3*' // nl, 5)
  call rd('*', '1.5,,2.5' // nl, 3)
  call rr('*', '0.1 3.4028235e38 1e-46 1.0000001' // nl, 4)
  call ra('*', '2*Si O' // nl, 3, 4)
  call ra('*', 'hello' // nl, 1, 3)
  call ra('*', 'hi' // nl, 1, 4)
  call ra('*', '''quoted text'' x' // nl, 2, 12)
  call ra('*', '''it''''s''' // nl, 1, 6)
  call ra('*', '"two' // nl // 'lines"' // nl, 1, 12)
  call ra('*', 'Si O H' // nl, 2, 4)
  call ra('*', '  Direct' // nl, 1, 8)
  call ra('*', '' , 1, 4)
  call ra('*', ' ' // nl, 1, 4)
  call rl('*', '.true. .f. T F t false' // nl, 6)
  call rl('*', 'x' // nl, 1)
  call rl('*', '1' // nl, 1)
  call rl('*', 'T,,F' // nl, 3)
contains
  real(4) function third_r()
    third_r = 1.0 / 3.0
  end function
end program
