#!/usr/bin/env bash
# The Windows check: cross-builds the demo, the room generator, the capture tool and the tests
# with MinGW-w64 into build-windows/ and runs them under Wine on a virtual display. It installs
# what is missing, builds the libraries for Windows from Debian's source packages (all under
# build-windows/, never in the source tree), then checks that
#   - the Windows room generator writes the room's files byte for byte as the Linux build does,
#   - every test that runs under Wine passes through ctest (the golden frames among them),
#   - room_demo.exe, started from its build folder, reports frame times and ends with status 0
#     after Escape (its frame times are printed beside the Linux build's, same display),
#   - room_demo.exe headless (a hidden window) runs its benchmark off-screen and a video as
#     PNGs, and refuses an .mp4 in one line,
#   - the Windows zip that CPack makes of the installed tree (room_demo.exe, the DLLs its
#     imports name other than Windows' own, the data beside it, LICENSE and the notices of the
#     code linked in, THIRD-PARTY-NOTICES.txt), unpacked into a fresh folder,
#     runs its 30-frame benchmark from another working directory with status 0,
# and ends non-zero when anything fails. room_demo.exe is left in build-windows/ with shader/,
# objects/ and texture/ beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=../tests/lib.sh
. tests/lib.sh
root=$(pwd)
out=$root/build-windows
sources=$out/sources      # Debian's source and binary packages, unpacked
mingw=$out/mingw-root     # the Windows builds of the libraries: include/, lib/, share/
toolchain=$root/tools/windows/mingw-w64.cmake
jobs=$(nproc)
started=$SECONDS

step() { echo "== $* ($((SECONDS - started)) s)"; }

step "Packages"
bash tools/install-deps.sh
bash tools/install-deps.sh --windows

step "Linux build (the room's files to compare with)"
bash tools/build.sh >/dev/null

# ---- Sources from Debian's archive, with apt's state kept in build-windows/apt ----
# The archive is the one the system's own apt sources name; a private sources list adds the
# deb-src entries, so the system's apt configuration is read, never changed.
apt_dir=$out/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
             -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists"
             -o "Dir::Cache=$apt_dir/cache"
             -o "APT::Sandbox::User=root")  # apt's own user may not read the build tree
fetch_sources() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  sed 's/^Types:.*/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources \
    >"$apt_dir/sources.list.d/debian.sources"
  apt-get "${apt_options[@]}" update -qq
  rm -rf "$sources" && mkdir -p "$sources"
  (cd "$sources" &&
    apt-get "${apt_options[@]}" source -qq glfw3 glew libsquish imgui >/dev/null &&
    apt-get "${apt_options[@]}" download -qq libglm-dev libstb-dev)
  touch "$sources/.complete"
}
if [ ! -e "$sources/.complete" ]; then
  step "Debian sources: glfw3, glew, libsquish, imgui; glm and stb headers"
  fetch_sources
fi
# Dear ImGui came later than the others: fetched on its own into sources fetched before it.
if ! find "$sources" -maxdepth 1 -type d -name 'imgui-*' | grep -q .; then
  step "Debian source: imgui"
  apt-get "${apt_options[@]}" update -qq
  (cd "$sources" && apt-get "${apt_options[@]}" source -qq imgui >/dev/null)
fi
imgui_source=$(find "$sources" -maxdepth 1 -type d -name 'imgui-*' | head -n 1)
glfw_source=$sources/glfw3-3.3.8
glew_source=$sources/glew-2.2.0
squish_source=$(find "$sources" -maxdepth 1 -type d -name 'libsquish-*' | head -n 1)
for dir in "$glfw_source" "$glew_source" "$squish_source" "$imgui_source"; do
  [ -d "$dir" ] || { echo "missing source directory ${dir:-libsquish-* or imgui-*} in $sources" >&2; exit 1; }
done

# ---- The libraries, built for Windows into build-windows/mingw-root ----
# Each is built once; a stamp file marks it done.
cmake_library() {  # NAME SOURCE_DIR CMAKE_OPTIONS...
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$out/libraries/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$mingw" -DBUILD_SHARED_LIBS=OFF "$@" \
    -Wno-dev -Wno-deprecated >/dev/null
  cmake --build "$out/libraries/$name" -j "$jobs" >/dev/null
  cmake --install "$out/libraries/$name" >/dev/null
}
built() { [ -e "$mingw/.built-$1" ]; }
mark_built() { touch "$mingw/.built-$1"; }
mkdir -p "$mingw/include" "$mingw/lib" "$mingw/share/cmake"

if ! built glfw; then
  step "GLFW 3.3.8 (static)"
  cmake_library glfw "$glfw_source" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
    -DGLFW_BUILD_DOCS=OFF
  mark_built glfw
fi
if ! built glew; then
  step "GLEW 2.2.0 (static)"
  # glew.c alone is the library. CMake's FindGLEW looks for a static Windows GLEW as glew32s.lib.
  mkdir -p "$out/libraries/glew"
  x86_64-w64-mingw32-gcc-posix -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$glew_source/include" \
    -c "$glew_source/src/glew.c" -o "$out/libraries/glew/glew.o"
  rm -f "$mingw/lib/glew32s.lib"
  x86_64-w64-mingw32-ar rcs "$mingw/lib/glew32s.lib" "$out/libraries/glew/glew.o"
  cp -r "$glew_source/include/GL" "$mingw/include/"
  mark_built glew
fi
if ! built squish; then
  step "libsquish (static)"
  cmake_library squish "$squish_source" -DBUILD_SQUISH_WITH_OPENMP=OFF
  mark_built squish
fi
if ! built gtest; then
  step "GoogleTest from /usr/src/googletest"
  cmake_library gtest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  mark_built gtest
fi
if ! built headers; then
  step "glm and stb headers from Debian's packages"
  rm -rf "$out/libraries/headers" && mkdir -p "$out/libraries/headers"
  for deb in "$sources"/libglm-dev_*.deb "$sources"/libstb-dev_*.deb; do
    dpkg-deb -x "$deb" "$out/libraries/headers"
  done
  cp -r "$out/libraries/headers/usr/include/glm" "$out/libraries/headers/usr/include/stb" \
    "$mingw/include/"
  cp -r "$out/libraries/headers/usr/share/cmake/glm" "$mingw/share/cmake/"
  mark_built headers
fi

# The libraries' copyright files, as Debian's packages of them install theirs, where the
# Windows build's notices look for them (share/doc/PACKAGE/copyright).
step "The libraries' copyright files"
for library in glfw3:"$glfw_source" glew:"$glew_source"; do
  mkdir -p "$mingw/share/doc/${library%%:*}"
  cp "${library#*:}/debian/copyright" "$mingw/share/doc/${library%%:*}/copyright"
done
cp "$glew_source/LICENSE.txt" "$mingw/share/doc/glew/"  # the Mesa and Khronos licences too
rm -rf "$out/libraries/copyright" && mkdir -p "$out/libraries/copyright"
for deb in "$sources"/libglm-dev_*.deb "$sources"/libstb-dev_*.deb; do
  dpkg-deb -x "$deb" "$out/libraries/copyright"
done
for package in libglm-dev libstb-dev; do
  mkdir -p "$mingw/share/doc/$package"
  cp "$out/libraries/copyright/usr/share/doc/$package/copyright" "$mingw/share/doc/$package/"
done

# ---- Wine on a virtual display, with its prefix in build-windows/wine ----
step "Wine on a virtual display"
source tools/windows/wine-session.sh
wine_session "$out"

# ---- The project, built for Windows (the room generator runs under Wine in the build) ----
step "Windows build"
build_started=$SECONDS
# Wine's system folder tells the install which imported DLLs are Windows' own. The build has
# no debug information (the optimisation of RelWithDebInfo, without -g): nothing here reads it,
# the zip strips it, and it is a quarter of the compiler's time.
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDEMO_MINGW_ROOT="$mingw" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DGLEW_USE_STATIC_LIBS=ON -DDEMO_WERROR=ON -DDEMO_BENCHMARKS=OFF \
  -DDEMO_IMGUI_SOURCE_DIR="$imgui_source" \
  -DDEMO_WINDOWS_SYSTEM_DIR="$WINEPREFIX/drive_c/windows/system32" >/dev/null
cmake --build "$out" -j "$jobs"
echo "Windows build: $((SECONDS - build_started)) s"

failures=()

step "Room files: Windows generator against Linux generator"
if diff -r build/objects "$out/objects" && diff -r build/texture "$out/texture"; then
  files=$(find "$out/objects" "$out/texture" -type f | wc -l)
  echo "objects/ and texture/: the same bytes ($files files)"
else
  failures+=("room files differ")
fi

step "Tests under Wine"
# Each test runs once: a failure is a failure. The tests run one at a time: under Wine, tests
# run side by side were seen to take the keyboard's focus from demo_keys' window and to spoil
# demo_benchmark's full-screen frame.
ctest_log=$out/ctest-wine.log
if ! ctest --test-dir "$out" --output-on-failure --timeout 900 </dev/null 2>&1 | tee "$ctest_log"; then
  failures+=("ctest")
fi

# ---- The demo from its build folder: frame times, then Escape ----
# run_demo NAME DIR COMMAND...: runs the demo in DIR until it has reported frame times for
# about 20 s (two minutes at most), sends Escape, and checks for status 0; prints the reports.
run_demo() {
  local name=$1 dir=$2
  shift 2
  local log=$out/demo-$name.log
  demo_start -C "$dir" "$log" "$@"
  demo_wait_for "$log" "$frame_report" 20 120 || true
  send_key Escape
  if ! demo_end 30; then
    echo "$name: the demo did not end after Escape"
    return 1
  fi
  local status=$demo_status
  local reports
  reports=$(demo_lines "$log" "$frame_report")
  if [ "$status" -ne 0 ] || [ "$reports" -lt 2 ]; then
    echo "$name: status $status, $reports frame-time reports:"
    cat "$log"
    return 1
  fi
  # The first report includes start-up's last frames; the median and mean of the rest (each
  # report is 1000 ms over that second's whole frames, so the median moves in steps).
  local error
  if error=$(gl_error_in "$log"); then
    echo "$name: the demo printed a GL error: $error"
    return 1
  fi
  local figures
  figures=$(grep -E "$frame_report" "$log" | tail -n +2 | awk '{print $1}' | sort -g |
            awk '{v[NR] = $1; sum += $1}
                 END {printf "median %.1f, mean %.1f", v[int((NR + 1) / 2)], sum / NR}')
  echo "$name: status 0 after Escape; $reports reports, $figures ms/frame"
}
step "room_demo.exe under Wine, then the Linux build on the same display"
run_demo windows "$out" wine ./room_demo.exe || failures+=("room_demo.exe")
run_demo linux build ./room_demo || failures+=("room_demo (Linux)")

# ---- Headless: a hidden window, since Windows' OpenGL makes no context without one ----
# The benchmark off-screen at its own size, and a video as PNGs (the Windows build starts no
# ffmpeg, and says so for an .mp4).
check_headless() {
  local dir=$out/headless-check status=0
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && timeout 900 wine "$out/room_demo.exe" --window-system headless --benchmark=30 \
     --size 640x360 --csv headless.csv --screenshot headless.png </dev/null >benchmark.log 2>&1) ||
    status=$?
  local header error colours
  header=$(tr -d '\r' <"$dir/benchmark.log" | grep -m 1 '^window: ')
  if [ "$status" -ne 0 ] || [[ "$header" != "window: 640x360 pixels, off-screen on headless (a hidden window);"* ]]; then
    echo "the headless benchmark: status $status, \"$header\"; $(tail -n 3 "$dir/benchmark.log")"
    return 1
  fi
  if error=$(gl_error_in "$dir/benchmark.log"); then
    echo "the headless benchmark printed a GL error: $error"
    return 1
  fi
  colours=$(identify -format '%k' "$dir/headless.png")
  [ "${colours:-0}" -ge 1000 ] || { echo "the headless frame has $colours colours"; return 1; }
  echo "headless benchmark: $header; $(benchmark_summary "$dir/headless.csv")"
  status=0
  (cd "$dir" && timeout 900 wine "$out/room_demo.exe" --video frames/ --size 320x180 --fps 10 \
     --video-from 14 --video-to 15 </dev/null >video.log 2>&1) || status=$?
  local count
  count=$(find "$dir/frames" -name 'frame-*.png' 2>/dev/null | wc -l)
  if [ "$status" -ne 0 ] || [ "$count" -ne 10 ]; then
    echo "the PNG video: status $status, $count frames; $(tail -n 3 "$dir/video.log")"
    return 1
  fi
  echo "PNG video: $(tr -d '\r' <"$dir/video.log" | grep '^written: ')"
  # Wine may add lines of its own on standard error: the demo's one line is counted.
  (cd "$dir" && refused --own "an .mp4 on Windows" 1 "writes videos as folders of PNGs only" \
     wine "$out/room_demo.exe" --video refused.mp4) || return 1
}
step "room_demo.exe headless under Wine: a benchmark and a video as PNGs"
check_headless || failures+=("headless under Wine")

# ---- The zip a Windows user unpacks: anywhere, started from anywhere ----
check_zip() {
  rm -f "$out"/room-demo-*-windows-x86_64.zip
  if ! (cd "$out" && cpack -G ZIP >cpack.log 2>&1); then
    echo "cpack -G ZIP failed: $(grep -m 1 -i error "$out/cpack.log")"
    return 1
  fi
  local zip
  zip=$(ls "$out"/room-demo-*-windows-x86_64.zip)
  local fresh=$out/zip-check
  rm -rf "$fresh" && mkdir -p "$fresh/unpacked" "$fresh/elsewhere"
  (cd "$fresh/unpacked" && cmake -E tar xf "$zip")
  local folder=$fresh/unpacked/$(basename "$zip" .zip)
  local missing=() item
  for item in room_demo.exe room-demo-capture.exe README.md LICENSE THIRD-PARTY-NOTICES.txt \
              shader objects texture; do
    [ -e "$folder/$item" ] || missing+=("$item")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "$(basename "$zip") has no ${missing[*]}"
    return 1
  fi
  # The notices name each project linked in, with its licence's own words.
  local notices=$folder/THIRD-PARTY-NOTICES.txt project
  for project in "GLFW (zlib" "GLEW (" "The Khronos Group" "Dear ImGui (" "stb (" "glm (" \
                 "MinGW-w64 runtime" \
                 "libstdc++ and libgcc" "GCC RUNTIME LIBRARY EXCEPTION" \
                 "GNU GENERAL PUBLIC LICENSE" "Permission is hereby granted"; do
    grep -qF "$project" "$notices" || missing+=("$project")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "THIRD-PARTY-NOTICES.txt in $(basename "$zip") lacks: ${missing[*]}"
    return 1
  fi
  echo "THIRD-PARTY-NOTICES.txt: $(grep -c . "$notices") lines, $(grep -c '^=\{80\}$' "$notices") rules"
  local dlls imports
  dlls=$(cd "$folder" && ls -- *.dll 2>/dev/null | tr '\n' ' ')
  imports=$(x86_64-w64-mingw32-objdump -p "$folder/room_demo.exe" |
            awk '/DLL Name:/ { printf "%s ", $3 }')
  echo "$(basename "$zip"): $(stat -c %s "$zip") bytes; room_demo.exe imports ${imports}"
  echo "DLLs beside it: ${dlls:-none, every import is a system DLL}"
  local status=0
  (cd "$fresh/elsewhere" &&
     timeout 900 wine "$folder/room_demo.exe" --benchmark=30 --screenshot x.png \
       </dev/null >benchmark.log 2>&1) || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$fresh/elsewhere/x.png" ]; then
    echo "the unpacked room_demo.exe --benchmark=30 ended with status $status:"
    tail -n 5 "$fresh/elsewhere/benchmark.log"
    return 1
  fi
  echo "the unpacked room_demo.exe, started from another folder: status 0;" \
    "$(benchmark_summary "$fresh/elsewhere/benchmark.csv")"
}
step "The Windows zip: unpacked into a fresh folder, its benchmark from another folder"
check_zip || failures+=("the Windows zip")

step "Done"
for dir in shader objects texture; do
  [ -d "$out/$dir" ] || failures+=("no $dir/ beside room_demo.exe")
done
if [ ${#failures[@]} -ne 0 ]; then
  printf 'Windows check FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "Windows check passed: $out/room_demo.exe ($((SECONDS - started)) s in all)"
