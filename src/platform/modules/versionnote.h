/* The ELF note in which a library carries its version record, so that its
 * version is read from the file's bytes without loading it. Plain C, so that
 * the build can give it to every library from one generated source.
 *
 * The note (section ".note.velkor.version", in a PT_NOTE segment):
 *   offset  size  field
 *   0       4     name size, 7
 *   4       4     descriptor size, 16
 *   8       4     type, 1 (the version record)
 *   12      8     owner "Velkor", NUL, padded to 4 bytes
 *   20      16    the version record, little-endian double words:
 *                   0  signature 0xFEEF04BD
 *                   4  most significant version: major << 16 | minor
 *                   8  least significant version: build << 16 | revision
 *                   12 first translation: language low, code page high
 */
#pragma once

#define QD_VERSION_NOTE_OWNER "Velkor"
#define QD_VERSION_NOTE_TYPE 1
#define QD_VERSION_RECORD_SIZE 16

/* One note as it lies in the file. */
struct QdVersionNote
{
    unsigned int cbOwner;
    unsigned int cbRecord;
    unsigned int uType;
    char szOwner[8];
    unsigned char abRecord[QD_VERSION_RECORD_SIZE];
};

/* Defines the note of version major.minor.build.revision, translation
 * English (0x0409) in Unicode (0x04B0). */
#define QD_VERSION_NOTE(major, minor, build, revision)                                   \
    __attribute__((section(".note.velkor.version"), used,                                \
                   aligned(4))) static const struct QdVersionNote qd_oVersionNote = {    \
        7,                                                                               \
        QD_VERSION_RECORD_SIZE,                                                          \
        QD_VERSION_NOTE_TYPE,                                                            \
        QD_VERSION_NOTE_OWNER,                                                           \
        {0xBD, 0x04, 0xEF, 0xFE, (minor)&0xFF, ((minor) >> 8) & 0xFF, (major)&0xFF,      \
         ((major) >> 8) & 0xFF, (revision)&0xFF, ((revision) >> 8) & 0xFF, (build)&0xFF, \
         ((build) >> 8) & 0xFF, 0x09, 0x04, 0xB0, 0x04}}
