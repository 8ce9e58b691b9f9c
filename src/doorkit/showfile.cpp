// SHOWFILE: a text or ANSI screen file to both sides, a 1024-byte block and a line at a time,
// with page prompts and Ctrl-K / Ctrl-X to stop.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "driver/serial.h"
#include "host/door_files.h"
#include "host/shared_file.h"

namespace {
constexpr size_t kBlock = 1024;
constexpr std::string_view kClearScreen = "\x1b[2J";

// A regular file opened for reading, or -1. A pipe or a device put where a screen belongs is
// not one: opened without blocking and refused, so it can neither hold nor feed the door.
int openScreenFile(std::string_view name) {
    host::OpenFile file;
    if (host::openRegularFile(host::resolvePath(name), O_RDONLY, file) != 0) return -1;
    const int fd = file.fd;
    file.fd = -1;
    return fd;
}

// Keys that arrived while a piece went out: Ctrl-K or Ctrl-X, from either side, stops the
// display; anything else is dropped. True when the display is to stop.
bool stopKeyWaiting(int16_t savedLocal) {
    if (ANYPEEK() == 0) return false;
    int16_t k = -1;
    if (KEYPEEK() != 0) {
        k = KEYREAD();
        if (kit.nonStop == 1 && !isStopKey(k)) return false;
    }
    if (savedLocal == 0 && COMEMPTY() == 0) k = COMRECV();
    return isStopKey(k);
}

// A piece runs through the next line feed, or to the end of the block when none follows.
size_t pieceEnd(std::string_view block, size_t pos) {
    const size_t lf = block.find('\n', pos);
    return lf == std::string_view::npos ? block.size() : lf + 1;
}
}  // namespace

int16_t SHOWFILE(std::string_view name) {
    const int16_t saved = kit.localMode;
    host::OpenFile file;
    if (caller.ansiMode == 1) file.fd = openScreenFile(std::string(name) + "G");
    if (file.fd < 0) file.fd = openScreenFile(name);
    if (file.fd < 0) return 1;

    NEWLINES(1);
    CLOCKTICK();
    off_t size = 0;
    if (const int why = host::fileSize(file.fd, size); why != 0) failErrno(why);
    const off_t blocks = (size + static_cast<off_t>(kBlock) - 1) / static_cast<off_t>(kBlock);

    ANSIOUT(colour::yellow);
    kit.stopOutput = 0;
    kit.moreEnabled = 1;
    kit.nonStop = 0;
    kit.lineCount = 0;
    CURSHOW(0);

    bool firstPiece = true;
    char buf[kBlock];
    for (off_t b = 0; b < blocks && kit.stopOutput == 0;) {
        const off_t offset = b * static_cast<off_t>(kBlock);
        const size_t want = b + 1 < blocks ? kBlock : static_cast<size_t>(size - offset);
        size_t got = 0;
        if (const int why = host::readAt(file.fd, buf, want, offset, got); why != 0) failErrno(why);
        // A file cut short while it is shown ends with what is still there.
        const std::string_view block(buf, got);
        const bool lastBlock = b + 1 >= blocks || got < want;
        bool restart = false, stop = false;
        for (size_t pos = 0; pos < block.size() && kit.stopOutput == 0;) {
            const size_t end = pieceEnd(block, pos);
            std::string piece(block.substr(pos, end - pos));
            pos = end;
            size_t clearAt = std::string::npos;
            if (firstPiece) {
                firstPiece = false;
                clearAt = piece.find(kClearScreen);
                if (piece[0] == '{') {
                    piece[0] = '\0';
                    kit.moreEnabled = 0;
                } else if (piece[0] == '@') {
                    piece[0] = '\0';
                    kit.moreStyle = 2;
                } else {
                    kit.moreStyle = 1;
                }
            }
            if (saved == 0) REMOTEOUT(piece);
            if (clearAt != std::string::npos) {
                piece.replace(clearAt, kClearScreen.size(), kClearScreen.size(), '\0');
                SCRCLEAR();
            }
            CONWRITELOCAL(piece);
            if (piece.back() == '\n') MORECHECK();
            if (kit.redisplay != 0) {
                kit.redisplay = 0;
                restart = true;
                break;
            }
            if (kit.moreStyle != 2 && stopKeyWaiting(saved)) {
                kit.lineCount = 0;
                NEWLINES(1);
                stop = true;
                break;
            }
        }
        if (stop) break;
        if (restart) {
            b = 0;
        } else if (lastBlock) {
            break;
        } else {
            ++b;
        }
    }

    file.close();
    kit.moreEnabled = 0;
    kit.stopOutput = 0;
    STATUS(0);
    CURSHOW(1);
    kit.moreStyle = 0;
    kit.redisplay = 0;
    NEWLINES(1);
    return 0;
}
