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
 * its local file headers into the existing folder destDir, which must end
 * with "/". The central directory is never trusted for the salvage: it is
 * read (from the end of the file, bounded by what the file can hold) only to
 * tell whether the package's end is there, which entries it lists that were
 * not found, and the CRC-32 of a streamed entry whose data descriptor is
 * gone. Entry names are joined to destDir as they are (backslashes read as
 * slashes). Sizes and offsets are 64-bit: ZIP64 sizes in local headers and
 * data descriptors are read. The packing list is emptied first, then lists
 * every entry written (files, and folder entries made as folders) in file
 * order, followed by "_rels/.rels" and "[Content_Types].xml" when the package
 * lacked them (the caller writes those files before packing).
 *
 * The call writes only inside destDir. Folders are made one inside the other
 * through descriptors that refuse symbolic links, so a link on an entry's path
 * is never followed; destDir itself is taken as given. An entry that is not
 * written costs that entry alone and is noted in the record below, with its
 * reason: a name that would climb out of destDir, a name the file system
 * refuses or something in its way, a name past the folder budget, a name cut
 * by the end of the file, or the record's own name.
 *
 * Returns true when the source was opened, every salvaged byte was written and
 * so was the record, even when nothing was found. Returns false, with errno
 * saying why, when:
 *   - the source cannot be opened as a regular file (the open's errno, EISDIR
 *     for a folder, EINVAL for another kind of file);
 *   - memory ran out while scanning (ENOMEM);
 *   - writing under destDir failed for want of room: ENOSPC, EDQUOT, EFBIG
 *     (the file size limit; the extraction blocks SIGXFSZ in its own thread,
 *     so the limit fails the write instead of ending the process), EIO, EROFS,
 *     EMFILE, ENFILE or ENOMEM;
 *   - the record could not be written (the errno of the step that failed).
 * On false the salvage stops: destDir then holds part of the package, which
 * the caller should remove, and the packing list is empty, so icompress()
 * packs nothing. errno is meaningful only after a false return. Both paths are
 * NUL-terminated UTF-16.
 *
 * Salvage record. A file cut short is padded with zeros up to its declared
 * size, so its bytes alone do not say what was lost. Once every entry is
 * written, decompress() writes the file ".plexarc-salvage" at the top of
 * destDir (destDir + that name; mode 0600, created afresh, never through a
 * link). No entry is ever written at that name or below it, and the packing
 * list never holds it; it goes when the caller removes destDir. A record left
 * by an earlier salvage into destDir is removed first; none is written when
 * the salvage finds no entry. ASCII text, one item a line, "\n" endings:
 *     plexarc-salvage 2                 the format's version
 *     end found  (or: end missing)      the end of central directory record
 *                                       (with its ZIP64 record) was found and
 *                                       the directory read where it says
 *     restored crlf                     (only when it is so) the file had gone
 *                                       through a transfer that wrote every
 *                                       0A as 0D 0A; the entries were salvaged
 *                                       from it with that undone, which put
 *                                       the directory where the end says
 *     restored lf                       (only when it is so) the same for a
 *                                       transfer that wrote every 0D 0A as 0A:
 *                                       each lost 0D was put back where its
 *                                       entry's CRC proves it (an entry where
 *                                       none proves it got its 0D bytes back
 *                                       at its first 0A bytes, and fails its
 *                                       CRC)
 *     STATE KEPT/DECLARED CRC NAME      one line per entry name met, and per
 *                                       name the directory lists that was not
 *                                       found; folder entries are not listed
 * STATE is one of:
 *     whole     every declared byte decoded and their CRC-32 is the writer's
 *               (from the local header, the data descriptor or the central
 *               directory); for a streamed deflated entry whose CRC is nowhere
 *               to be found, its deflate stream ended (CRC then "-")
 *     cut       its data ran out or its deflate stream broke: KEPT bytes
 *               decoded, then zeros up to DECLARED (as far as the write cap
 *               allows); of a damaged deflated entry, only the bytes decoded
 *               before the damage are kept
 *     crc       every declared byte decoded, but their CRC-32 is not the writer's
 *     name-cut  its name runs past the end of the file: nothing written
 *     outside   its name would land outside destDir: not written
 *     refused   the file system refused the name, or something stood in its
 *               way: not written
 *     budget    past the folder budget: not written
 *     reserved  its name is the record's own, or lies below it: not written
 *     absent    the central directory lists it, but no local header of it was
 *               found (KEPT 0, DECLARED and CRC the directory's)
 *     repaired  its deflated data was damaged, and one changed byte was found
 *               whose undoing gives every declared byte and the writer's
 *               CRC-32: the file is the writer's (KEPT is DECLARED)
 *     gap       its deflated data was damaged and decoded again past the
 *               damage: KEPT is written "BEFORE+AFTER", the bytes decoded
 *               before the damage and those proven after it; the file holds
 *               DECLARED bytes, the tail placed where its writer had it, and
 *               zeros for every byte the damage took or that was copied from
 *               those (DECLARED - BEFORE - AFTER of them)
 * Readers skip lines whose state they do not know. KEPT and DECLARED are
 * decimal, 64-bit; for whole entries both are the size, for an entry whose
 * writer gave no size DECLARED is KEPT. CRC is the writer's CRC-32 as 8
 * lower-case hex digits, or "-" when none is known. NAME is the name as
 * written (or as it would be written) below destDir, each byte that is a
 * control character, a space, "%", DEL or not ASCII written as "%" and two
 * upper-case hex digits. Of two entries with one name, the last one written
 * counts, as on disk. */
PLEXARC_EXPORT bool decompress(const char16_t* sourcePath, const char16_t* destDir);

/* Writes a new ZIP package at path (NUL-terminated UTF-8) holding the entries
 * of the packing list in its order: a file entry for each salvaged file, and
 * for each bookkeeping part the caller wrote, that is a regular file at the
 * moment it is packed, with its contents then, and a folder entry for each
 * folder entry of the package whose folder still stands. Nothing else is
 * packed: an entry the salvage did not write, a file since removed, the
 * salvage record. Names keep their bytes; only well-formed UTF-8 names past
 * ASCII carry the UTF-8 flag. Entries of 4 GiB and more, packages past 4 GiB
 * and packages of more than 65,535 entries get ZIP64 records. An existing file
 * at path is replaced.
 *
 * Returns false when the package could not be created or written (including a
 * failure while the archive is finally written out); true otherwise. With
 * nothing to pack nothing is written and no file remains at path. */
PLEXARC_EXPORT bool icompress(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* PLEXARC_PLEXARC_H */
