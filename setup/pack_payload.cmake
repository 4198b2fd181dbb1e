# Packs one payload file: cmake -DSOURCE=... -DTARGET=... -DSTAGE=... -DMSCOMPRESS=... -P
# Compresses SOURCE with mscompress into TARGET. mscompress 0.4 writes a wrong body for
# inputs shorter than 16 bytes; those are stored unchanged, which the installer's expansion
# copies as they stand.
get_filename_component(name ${SOURCE} NAME)
file(MAKE_DIRECTORY ${STAGE})
file(REMOVE ${STAGE}/${name} ${STAGE}/${name}_)
file(SIZE ${SOURCE} size)
if(size LESS 16)
    file(COPY_FILE ${SOURCE} ${TARGET})
    return()
endif()
file(COPY_FILE ${SOURCE} ${STAGE}/${name})
execute_process(COMMAND ${MSCOMPRESS} ${STAGE}/${name} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "mscompress failed for ${SOURCE}")
endif()
file(RENAME ${STAGE}/${name}_ ${TARGET})
