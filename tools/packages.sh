# The Debian packages that the scripts need, in one place, and the one way
# they are installed. Sourced by tools/demo.sh, tools/test.sh and .ci/run
# (bash).

# Building and installing the programs: a C++ compiler and CMake. Ninja is
# used when present and Make otherwise; on a machine with neither, ninja-build
# is installed.
felt_build_packages=(cmake g++)
# The tests, the benchmarks that the test command keeps compiling, and the
# manual-page check.
felt_test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev pkg-config
                    python3 man-db)
# The Debian package's test: dpkg-shlibdeps (dpkg-dev) for its Depends,
# lintian, systemd-analyze (systemd) for its units, and man for its pages.
felt_package_packages=(dpkg-dev lintian systemd man-db)
# CI alone: the fuzz targets and the lint need clang and its tools; the
# package's test; ansilove for the documented picture command.
felt_ci_packages=(clang clang-format clang-tidy libclang-rt-dev "${felt_package_packages[@]}" ansilove)
# The cross-compilers and emulators of the cross-target tests.
felt_cross_packages=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu qemu-user)
# The Windows programs under Wine: wine64 is the emulator, and wine brings the
# wine, wineboot and wineserver commands (Debian's alternatives), without
# which wine64 alone cannot be started; python3 types keys into Wine's console.
felt_cross_packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine python3)
# The Windows release: the zip.
felt_cross_packages+=(zip unzip)

# By hand, not in CI: the speed profile (bench/rank_profile.py: callgrind and
# GNU time) and the picture of the colour bulletin (tools/render_bulletin.sh).
felt_bench_packages=(valgrind time python3)
felt_render_packages=(ansilove)

# Whether `package` is there: its command for the build tools, which may
# come from elsewhere (any C++ compiler will do), else what dpkg knows.
felt_has_package() {
  case $1 in
    cmake) command -v cmake >/dev/null 2>&1 && return 0 ;;
    g++) { command -v c++ || command -v g++; } >/dev/null 2>&1 && return 0 ;;
  esac
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

# The missing packages of the groups named (build, test, package, ci, cross,
# bench, render), one a line.
felt_missing_packages() {
  local group package
  for group in "$@"; do
    local -n felt_group="felt_${group}_packages"
    for package in "${felt_group[@]}"; do
      felt_has_package "$package" || echo "$package"
    done
    case $group in
      build)
        if ! command -v ninja >/dev/null 2>&1 && ! command -v make >/dev/null 2>&1; then
          echo ninja-build
        fi
        ;;
      test | package)
        # The tests run as an unprivileged user through setpriv, which newer
        # releases ship in a package of its own.
        if ! command -v setpriv >/dev/null 2>&1; then
          if apt-cache show setpriv >/dev/null 2>&1; then echo setpriv; else echo util-linux; fi
        fi
        ;;
    esac
  done
}

# Installs what is missing of the groups named, with apt-get: as root
# directly, through sudo otherwise. Where neither can work, prints the one
# command to run and stops the script.
felt_install_packages() {
  local missing
  mapfile -t missing < <(felt_missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  local command="apt-get install ${missing[*]}"
  local as=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing: ${missing[*]}. Install them as root, then run this again:" >&2
      echo "  $command" >&2
      exit 1
    fi
    as=(sudo)
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Missing: ${missing[*]}. Install them, then run this again:" >&2
    echo "  $command" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} with apt-get${as[*]:+ through sudo}"
  if ! "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
     ! "${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
         --no-install-recommends "${missing[@]}"; then
    echo "Installing failed. Install the packages as root, then run this again:" >&2
    echo "  $command" >&2
    exit 1
  fi
}

# Sets felt_generator to the generator options for build directory `$1`:
# Ninja when present, else Make; none for a directory configured before,
# which keeps its own.
felt_choose_generator() {
  felt_generator=()
  [ -f "$1/CMakeCache.txt" ] && return 0
  if command -v ninja >/dev/null 2>&1; then
    felt_generator=(-G Ninja)
  else
    felt_generator=(-G "Unix Makefiles")
  fi
}

# Parallel jobs: all cores, or FELT_JOBS.
felt_jobs=${FELT_JOBS:-$(nproc 2>/dev/null || echo 2)}
