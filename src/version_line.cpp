// The program's name and version, where `strings` finds them in the
// stripped program: the programs read no arguments, so nothing prints it,
// and `used` keeps the compiler and the linker from dropping it.
namespace {
[[gnu::used]] constexpr char kVersionLine[] = "shisoku " SHISOKU_VERSION;
}  // namespace
