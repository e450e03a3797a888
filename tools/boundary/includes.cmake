# The game's scripts see the platform and the standard library, nothing else: no engine header and
# no SDL, GL, Bullet, OpenAL or SQLite. A file under game/ may include "game/..." and
# "platform/..." headers; a file under platform/ only "platform/..." ones (so that nothing the game
# includes brings in more); both may include C++ standard library headers in angle brackets. And
# the engine knows no game: nothing under engine/ includes a "game/..." header.
# Every other include is reported as file:line and the check fails.
#
#   cmake -DSOURCE_DIR=<the src folder> [-DSTAMP=<file to touch when clean>] -P includes.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "includes.cmake: set SOURCE_DIR to the folder that holds game/ and platform/")
endif()

set(standard_headers
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
    cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
    csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
    exception execution filesystem format forward_list fstream functional future initializer_list
    iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
    mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span sstream stack stdexcept stop_token streambuf
    string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version
    # libc++ 13 (the browser build's) has its coroutine types only here
    experimental/coroutine)

set(problems)
foreach(area game platform engine)
  # per area: the quoted includes it may name (or the ones it may not), and whether its angle
  # includes are held to the standard library
  set(allowed "")
  set(forbidden "")
  set(standard_only TRUE)
  if(area STREQUAL "game")
    set(allowed "^(game|platform)/")
    set(rule "the game's scripts include only platform/ and game/ headers and the standard library")
  elseif(area STREQUAL "platform")
    set(allowed "^platform/")
    set(rule "the platform includes only its own headers and the standard library")
  else()
    set(forbidden "^game/")
    set(standard_only FALSE)
    set(rule "the engine includes no header of the game")
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${area}/*.h ${SOURCE_DIR}/${area}/*.cpp)
  list(SORT files)
  foreach(f ${files})
    file(READ ${SOURCE_DIR}/${f} text)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[^\n]*" lines "${text}")
    foreach(line ${lines})
      string(REGEX REPLACE "^\n" "" line "${line}")
      string(STRIP "${line}" line)
      set(bad FALSE)
      if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path "${CMAKE_MATCH_1}")
        if((allowed AND NOT path MATCHES "${allowed}") OR (forbidden AND path MATCHES "${forbidden}"))
          set(bad TRUE)
        endif()
      elseif(line MATCHES "^#[ \t]*include[ \t]*<([^>]*)>")
        list(FIND standard_headers "${CMAKE_MATCH_1}" i)
        if(standard_only AND i LESS 0)
          set(bad TRUE)
        endif()
      elseif(standard_only)
        set(bad TRUE)  # an include through a macro: nothing to tell what it brings in
      endif()
      if(bad)
        # the line number: the newlines before the first place the line stands
        string(FIND "${text}" "${line}" at)
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks n)
        math(EXPR n "${n} + 1")
        list(APPEND problems "${SOURCE_DIR}/${f}:${n}: error: ${line}: ${rule}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  foreach(p ${problems})
    message(NOTICE "${p}")
  endforeach()
  list(LENGTH problems n)
  message(FATAL_ERROR "the platform boundary is crossed by ${n} include(s), listed above")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
