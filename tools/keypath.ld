/* The key path's code in the order a key runs it (tools/keypath-order.sh writes this file:
   18 sections, 18151 bytes when it was written). A name that no longer exists
   matches nothing and costs nothing. */
SECTIONS {
  .text.keypath : {
    *libc.a:poll.o(.text)
    *(.text.hot._Z9IDLECHECKv .text._Z9IDLECHECKv)
    *(.text.hot._Z11COMFILLRINGv .text._Z11COMFILLRINGv)
    *(.text.hot._ZN4host10SocketLine7receiveEPhm .text._ZN4host10SocketLine7receiveEPhm)
    *libc.a:read.o(.text)
    *libc.a:memchr-avx2.o(.text.avx)
    *(.text.hot._ZN4host11SystemClock8steadyMsEv .text._ZN4host11SystemClock8steadyMsEv)
    *libc.a:clock_gettime.o(.text)
    *(.text.hot._Z9TIMECHECKv .text._Z9TIMECHECKv)
    *libm-2.36.a:s_nearbyint-sse4_1.o(.text.sse4.1)
    *(.text.hot._Z12BoardKeyLoopv .text._Z12BoardKeyLoopv)
    *(.text.hot._Z7CONGOTOss .text._Z7CONGOTOss)
    *(.text.hot._Z8CONWRITESt17basic_string_viewIcSt11char_traitsIcEE .text._Z8CONWRITESt17basic_string_viewIcSt11char_traitsIcEE)
    *(.text.hot._Z11flushOutputv .text._Z11flushOutputv)
    *libc.a:write.o(.text)
    *libc.a:strlen-avx2.o(.text.avx)
    *(.text.hot._Z13DrawTagMarkerss .text._Z13DrawTagMarkerss)
    *(.text.hot._Z12CONGOTOWRITEssSt17basic_string_viewIcSt11char_traitsIcEE .text._Z12CONGOTOWRITEssSt17basic_string_viewIcSt11char_traitsIcEE)
  }
}
INSERT BEFORE .text;
