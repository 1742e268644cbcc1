# cmake -DOUT=file -DPARTS=a|b|c -P concat.cmake: writes the parts one after another.
string(REPLACE "|" ";" PARTS "${PARTS}")
file(WRITE ${OUT}.tmp "")
foreach(p ${PARTS})
  file(READ ${p} text)
  file(APPEND ${OUT}.tmp "${text}\n")
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
