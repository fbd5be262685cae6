# The checker knows every name the decoders read, and the decoders read no
# name of their own:
#  1. every name of the shared name headers is reported as read by
#     `kvril-sim check` on the every-name fixtures (in a setting's path or,
#     for the "default" marker, as its text);
#  2. no decoder source spells one of those names as a string literal of its
#     own (comments aside), so the headers are the decoders' only source;
#  3. neither a decoder nor kvril-sim passes a string literal to a by-name
#     look-up (tinyxml2's FindAttribute, FirstChildElement, Attribute...,
#     the decoders' ElementList, SetIntFromAttribute, ReplaceList), so a
#     name that a decoder newly reads is one of the headers' names, which
#     step 1 holds the checker to.
#   -DTOOL=path -DEMULATOR=words|... -DSRC=source dir -DWORK=scratch dir
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
set(headers ${SRC}/src/formats/KvrCloudXmlNames.h ${SRC}/include/KvrConfigKeys.h)
file(GLOB_RECURSE tools ${SRC}/tools/kvril-sim/*.cc)
set(decoders ${SRC}/src/featureconfig/KvrRilCloudConfig.cc ${SRC}/src/featureconfig/KvrBandInfo.cc
             ${SRC}/src/chipsetparam/KvrCloudPropDecode.cc ${SRC}/src/base/KvrCloudXml.cc ${SRC}/src/base/KvrCloudXml.h)

set(names "")
foreach(header ${headers})
  file(STRINGS ${header} lines REGEX "inline constexpr char k[A-Za-z]+\\[\\] = \"[^\"]+\";")
  foreach(line ${lines})
    string(REGEX REPLACE ".*= \"([^\"]+)\";.*" "\\1" name "${line}")
    list(APPEND names "${name}")
  endforeach()
endforeach()
list(LENGTH names count)
if(count LESS 30)
  message(FATAL_ERROR "found only ${count} names in ${headers}")
endif()

set(data ${SRC}/tests/tools/data/check)
execute_process(COMMAND ${EMULATOR} "${TOOL}" check --json ${data}/every-name-feature.xml ${data}/every-name-band.xml
                        ${data}/every-name-chipset.xml
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check of the every-name fixtures exits ${rc}:\n${out}\n${err}")
endif()
# The words of every reported setting ("config/failcause/item@cause") and
# every text read.
set(known "")
string(REGEX MATCHALL "\"(name|text)\": \"[^\"]*\"" fields "${out}")
foreach(field ${fields})
  string(REGEX REPLACE "^\"(name|text)\": \"([^\"]*)\"$" "\\2" value "${field}")
  string(REGEX REPLACE "[/@]" ";" words "${value}")
  list(APPEND known ${words})
endforeach()
foreach(name ${names})
  if(NOT name IN_LIST known)
    message(FATAL_ERROR "'${name}' is a name the decoders read, but check does not report it as read")
  endif()
endforeach()

# Calls that look a node up by its name; the literal must sit inside the
# call's parentheses.
set(by_name "(FindAttribute|Attribute|IntAttribute|QueryIntAttribute|QueryAttribute|FirstChildElement|LastChildElement|NextSiblingElement|PreviousSiblingElement|ElementList( [A-Za-z_]+)?|SetIntFromAttribute|ReplaceList)[ \t]*\\([^\")]*\"")
foreach(source ${decoders} ${tools})
  file(READ ${source} text)
  # One list element a line: semicolons would split lines.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(FIND decoders ${source} decoder)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${by_name}")
      message(FATAL_ERROR "${source}:${n}: a literal name in a look-up: take it from the name headers")
    endif()
    if(decoder EQUAL -1)
      continue()
    endif()
    foreach(name ${names})
      string(FIND "${code}" "\"${name}\"" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${source}:${n}: the literal \"${name}\": take it from the name headers")
      endif()
    endforeach()
  endforeach()
endforeach()
message(STATUS "${count} names: all reported by check, none spelt by a decoder, no literal in a look-up")
