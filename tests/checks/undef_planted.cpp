// Planted for checks.undef_guard: a backend row asking for a TILT_HAVE_<NAME> that nothing
// defines. Built only by that check, with tilt_platform's options, where it must stop the build.
#if TILT_HAVE_PLANTED
int plantedRow = 1;
#endif
