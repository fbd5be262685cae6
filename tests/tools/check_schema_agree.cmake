# check and the feature file's schema agree on the texts of an int setting:
# xmllint --schema refuses exactly those that check warns of.
#   -DTOOL=path -DEMULATOR=words|... -DXMLLINT=path -DSRC=source dir -DWORK=scratch dir
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(texts "105" " 105" "105 " "+105" "-5" "0x10" "1e2" "10.5" "" "2147483647" "2147483648" "-2147483649")
set(i 0)
foreach(text IN LISTS texts)
  math(EXPR i "${i} + 1")
  set(file "${WORK}/ril_feature_config_${i}.xml")
  file(WRITE "${file}" "<rilFeatureConfig>\n  <signalSmooth signalSmoothSwitch=\"1\">\n"
                       "    <item GoodSignalThresh=\"${text}\"/>\n  </signalSmooth>\n</rilFeatureConfig>\n")
  execute_process(COMMAND ${XMLLINT} --noout --schema ${SRC}/tools/schema/ril_feature_config.xsd ${file}
                  RESULT_VARIABLE schema OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${EMULATOR} ${TOOL} check ${file} RESULT_VARIABLE check OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT check MATCHES "^[012]$")
    message(FATAL_ERROR "check of \"${text}\" did not run (${check}): ${err}")
  endif()
  if((schema EQUAL 0) AND NOT (check EQUAL 0))
    message(FATAL_ERROR "\"${text}\": the schema accepts it, check finds:\n${out}")
  elseif(NOT (schema EQUAL 0) AND (check EQUAL 0))
    message(FATAL_ERROR "\"${text}\": the schema refuses it, check finds it clean")
  endif()
endforeach()
message(STATUS "${i} texts: schema and check agree")
