/* plexarc.h -- salvage the entries of a damaged ZIP package and pack them again
 *
 * The library's only two exports. They share no argument: decompress() fills a
 * process-wide packing list (entry names and the files they were written to)
 * and icompress() packs exactly that list, reading each file from disk at the
 * moment it packs. A caller may therefore rewrite salvaged files between the
 * two calls and the new contents are packed; a file added under a new name is
 * not, except the main part of a workbook or presentation and its
 * relationships (xl/workbook.xml, xl/_rels/workbook.xml.rels,
 * ppt/presentation.xml, ppt/_rels/presentation.xml.rels), which a repair may
 * rebuild when the package lost them: when no entry names them and they are
 * regular files in the salvage folder, they are packed after the listed
 * entries. The two calls must never overlap; the list has no lock.
 *
 * Arguments stay owned by the caller and are copied on entry. Neither function
 * throws, logs or prints, and neither changes how the process handles a
 * signal. icompress() writes on the caller's thread: a program that may run
 * under a file size limit should ignore SIGXFSZ, so that reaching the limit
 * makes icompress() fail instead of ending the program.
 */
#ifndef PLEXARC_PLEXARC_H
#define PLEXARC_PLEXARC_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
#endif

#if defined(PLEXARC_BUILDING)
#define PLEXARC_EXPORT __attribute__((visibility("default")))
#else
#define PLEXARC_EXPORT
#endif

/* Salvages every entry of the package at sourcePath that can be found through
 * its local file headers (the central directory is never trusted) into the
 * existing folder destDir, which must end with "/". Entry names are joined to
 * destDir as they are; a name that would climb out of destDir is skipped.
 * The packing list is emptied first, then lists every salvaged entry in file
 * order, followed by "_rels/.rels" and "[Content_Types].xml" when the package
 * lacked them (the caller writes those files before packing).
 *
 * Folders are made one inside the other through descriptors that refuse
 * symbolic links, so a link on an entry's path is never followed; destDir
 * itself is taken as given. An entry whose file cannot be created (a name the
 * file system refuses, a link or a file in the way) is lost alone: it stays in
 * the packing list and the call goes on.
 *
 * Returns true when the source was opened and every salvaged byte was written,
 * even when nothing was found. Returns false, with errno saying why, when:
 *   - the source cannot be opened as a regular file (the open's errno, EISDIR
 *     for a folder, EINVAL for another kind of file);
 *   - memory ran out while scanning (ENOMEM);
 *   - writing under destDir failed for want of room: ENOSPC, EDQUOT, EFBIG
 *     (the file size limit; the extraction blocks SIGXFSZ in its own thread,
 *     so the limit fails the write instead of ending the process), EIO, EROFS,
 *     EMFILE, ENFILE or ENOMEM. The salvage stops at that write: destDir then
 *     holds part of the package, which the caller should remove, and the
 *     packing list is empty, so icompress() packs nothing.
 * errno is meaningful only after a false return. Both paths are NUL-terminated
 * UTF-16.
 *
 * Salvage record. A file cut short is padded with zeros up to its declared
 * size, so its bytes alone do not say what was lost. Beside destDir (not in
 * it, where it would be taken for an entry), decompress() writes the file
 * "<destDir without its final slash>.plexarc-salvage" (mode 0600, created
 * afresh, never through a link) once every entry is written; it removes an
 * earlier one first, so a record present belongs to the latest salvage into
 * destDir, and none is written when the salvage fails, finds no entry, or
 * destDir has no folder above it. Writing it is best effort: without it a
 * caller knows only less. The caller removes it with destDir. ASCII text, one
 * line each:
 *     plexarc-salvage 1                      the first line, the format's version
 *     STATE KEPT/DECLARED NAME               one line per file that is not whole
 * STATE is "cut" (the data ran out or the deflate stream broke: KEPT bytes
 * decoded, then zeros up to DECLARED, as far as the write cap allows), "crc"
 * (every declared byte decoded, but their CRC-32 is not the header's) or
 * "name-cut" (the entry's name runs past the end of the file; nothing of it
 * was decoded). KEPT and DECLARED are decimal; for an entry whose sizes sit in
 * a data descriptor DECLARED is KEPT, and it is "cut" when its deflate stream
 * did not end (its CRC is not checked). NAME is the name the file was written
 * under below destDir, each byte that is a control character, a space, "%",
 * DEL or not ASCII written as "%" and two upper-case hex digits. Of two
 * entries with one name, the last written counts, as on disk. A file not
 * listed was decoded whole (its CRC matched). */
PLEXARC_EXPORT bool decompress(const char16_t* sourcePath, const char16_t* destDir);

/* Writes a new ZIP package at path (NUL-terminated UTF-8) holding every entry
 * of the packing list in its order: a file entry for each path that opens as a
 * regular file, with its current contents, and a folder entry for each path
 * that does not. An existing file at path is replaced.
 *
 * Returns false when the package could not be created or written (including a
 * failure while the archive is finally written out); true otherwise. With an
 * empty packing list nothing is written and no file remains at path. */
PLEXARC_EXPORT bool icompress(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* PLEXARC_PLEXARC_H */
