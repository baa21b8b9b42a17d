# Shared by run.sh and test.sh: installs what is missing and builds.
set -euo pipefail

VEK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VEK_JOBS="$(nproc 2>/dev/null || echo 8)"

# Debian packages the build, the tests and the benchmarks need; SDL2 for
# the panel window, and the X server, input and capture tools its test uses.
VEK_PACKAGES=(build-essential cmake pkg-config libxml2-dev libgoogle-glog-dev
  libtirpc-dev rpcsvc-proto rpcbind googletest libgtest-dev libgmock-dev
  libbenchmark-dev clang libclang-rt-14-dev lxi-tools libssl-dev
  libfreetype-dev fonts-dejavu-core fonts-wqy-microhei libpng-dev
  libsdl2-dev xvfb xdotool imagemagick)

vek_install_missing() {
  local missing=()
  for p in "${VEK_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
      echo "Missing packages and not root: ${missing[*]}" >&2
      return 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# vek_build DIR BUILD_TYPE [cmake options...]
vek_build() {
  local dir="$1" type="$2"; shift 2
  cmake -S "$VEK_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$VEK_JOBS"
}

# The port mapper is machine-wide; VXI-11 needs it running.
vek_start_rpcbind() {
  if command -v rpcinfo >/dev/null 2>&1 && rpcinfo -p 127.0.0.1 >/dev/null 2>&1; then
    return 0
  fi
  if [ "$(id -u)" -eq 0 ] && command -v rpcbind >/dev/null 2>&1; then
    mkdir -p /run/rpcbind
    rpcbind -w 2>/dev/null || rpcbind 2>/dev/null || true
    for _ in $(seq 1 50); do
      rpcinfo -p 127.0.0.1 >/dev/null 2>&1 && return 0
      sleep 0.1
    done
  fi
  echo "warning: the port mapper is not answering; VXI-11 is unavailable" >&2
}
