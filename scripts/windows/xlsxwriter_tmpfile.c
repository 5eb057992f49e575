
/* Added by the Windows dependency build. The C runtime's tmpfile() creates its file in the
 * root of the current drive, where a user without administrator rights may not write (and
 * under wine the files of programs running side by side collide).
 * The workbook's scratch parts go to the user's temporary folder instead, each in a file
 * that GetTempFileNameW has just created for it alone (wide API: the folder may hold any
 * letters), deleted by the system when it is closed. `tmpdir` is never set by Velisto. */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

FILE *
lxw_tmpfile_wide(void)
{
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    int fd;
    FILE *file;

    if (n == 0 || n > MAX_PATH)
        return NULL;
    if (GetTempFileNameW(dir, L"lxw", 0, name) == 0)
        return NULL;
    fd = _wopen(name, _O_RDWR | _O_BINARY | _O_TEMPORARY);
    if (fd == -1) {
        DeleteFileW(name);
        return NULL;
    }
    file = _fdopen(fd, "w+b");
    if (file == NULL)
        _close(fd);
    return file;
}
