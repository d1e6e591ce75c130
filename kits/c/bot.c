/* A Vantor player in C, one file, standard library and POSIX only.
 *
 * The engine starts the player with -cp CMDPIPE -sp STATEPIPE. Every turn it sends one
 * 124-line state message on the state pipe; the player answers with one move line on the
 * command pipe. A message whose turn number is -1 ends the match: no answer, exit status 0.
 *
 * Change choose_move() below; the rest is the plumbing.
 *
 *     gcc -std=c11 -O2 -o bot bot.c -lm
 *     ./bot -cp CMD -sp STATE      play through the engine's pipes
 *     ./bot --dump FILE            print the records of the messages in FILE
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* The engine must keep its data coming: a silence this long means it is gone. */
#define READ_TIMEOUT_MS 200
/* How long the command pipe's open waits for the engine to open its end. */
#define OPEN_TIMEOUT_MS 3000
#define NUM_PUCKS 112
#define NUM_BUMPERS 4
#define NUM_SLEDS 2
#define TRAIL_SIZE 175
#define PI 3.14159265358979323846
enum { RED = 0, BLUE = 1, NEUTRAL = 2 };

typedef struct { double x, y; } Point;
typedef struct { Point pos, vel; int color; } Puck;
typedef struct { Point pos, vel; } Bumper;
typedef struct {
    Point pos;
    double dir; /* heading in radians */
    int trail_count;
    Point trail[TRAIL_SIZE]; /* in the order the engine sent them */
} Sled;
typedef struct {
    int turn;
    Puck pucks[NUM_PUCKS];
    Bumper bumpers[NUM_BUMPERS];
    Sled sleds[NUM_SLEDS];
} State;
typedef struct {
    Point bump1, bump2; /* accelerations asked for the first and the second bumper */
    double sled_turn;   /* turn asked of the sled */
} Move;

/* ---- Drawing records: what the player wants to see over the field in the replay. ----
 * Written to the file named by VANTOR_DEBUG_FILE; without it nothing is written. The
 * colours: black white blue green cyan red magenta darkyellow yellow. */
static FILE *draw_file;
static int draw_turn;

static void draw_open(void) {
    const char *name = getenv("VANTOR_DEBUG_FILE");
    if (name != NULL && *name != '\0') draw_file = fopen(name, "a");
}

/* One record: the turn, then the text formatted as printf does. Control characters (a
 * line feed in a text) become blanks, so that a record stays one line. */
static void draw(const char *format, ...) {
    char text[512];
    va_list args;
    if (draw_file == NULL) return;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    for (char *c = text; *c != '\0'; ++c)
        if ((unsigned char)*c < 32 || *c == 127) *c = ' ';
    fprintf(draw_file, "%d %s\n", draw_turn, text);
}

/* A value that is not finite would not read: it is written as 0. */
static double fin(double v) {
    return isfinite(v) ? v : 0;
}

/* Layer names: 1 to 32 letters, digits, '_', '.' or '-'. Colours as listed above. */
static void draw_circle(const char *layer, const char *colour, double x, double y, double r) {
    draw("circle %.32s %s %.2f %.2f %.2f", layer, colour, fin(x), fin(y), fabs(fin(r)));
}
static void draw_line(const char *layer, const char *colour, double x1, double y1, double x2,
                      double y2) {
    draw("line %.32s %s %.2f %.2f %.2f %.2f", layer, colour, fin(x1), fin(y1), fin(x2), fin(y2));
}
static void draw_cross(const char *layer, const char *colour, double x, double y, double size) {
    draw("cross %.32s %s %.2f %.2f %.2f", layer, colour, fin(x), fin(y), fabs(fin(size)));
}
static void draw_text(const char *layer, const char *colour, double x, double y,
                      const char *text) {
    if (*text != '\0') draw("text %.32s %s %.2f %.2f %s", layer, colour, fin(x), fin(y), text);
}
static void draw_log(const char *text) {
    draw("log %s", text);
}

/* Sends the turn's records on their way; called before the move is sent. */
static void draw_flush(void) {
    if (draw_file != NULL) fflush(draw_file);
}

/* ======================================================================================
 * The strategy: the one place to change.
 * Turns sled 0 toward the nearest neutral puck and shows which one it chose.
 * ====================================================================================== */
static Move choose_move(const State *s) {
    Move move = {{0, 0}, {0, 0}, 0};
    const Sled *sled = &s->sleds[0];
    const Puck *target = NULL;
    double best = 0;
    for (int i = 0; i < NUM_PUCKS; ++i) {
        const Puck *p = &s->pucks[i];
        double dx = p->pos.x - sled->pos.x, dy = p->pos.y - sled->pos.y;
        if (p->color == NEUTRAL && (target == NULL || dx * dx + dy * dy < best)) {
            target = p;
            best = dx * dx + dy * dy;
        }
    }
    if (target == NULL) return move;
    double wanted = atan2(target->pos.y - sled->pos.y, target->pos.x - sled->pos.x);
    /* The shorter way round, at most 0.2 radians a turn. */
    double delta = remainder(wanted - sled->dir, 2 * PI);
    move.sled_turn = delta > 0.2 ? 0.2 : delta < -0.2 ? -0.2 : delta;
    char log[80];
    snprintf(log, sizeof log, "target %.0f,%.0f turn %.2f", target->pos.x, target->pos.y,
             move.sled_turn);
    draw_line("aim", "yellow", sled->pos.x, sled->pos.y, target->pos.x, target->pos.y);
    draw_circle("aim", "white", target->pos.x, target->pos.y, 12);
    draw_cross("aim", "red", sled->pos.x, sled->pos.y, 6);
    draw_text("aim", "white", target->pos.x + 14, target->pos.y, "target");
    draw_log(log);
    return move;
}

/* ---- Failing: the first line names the problem, the second line says more. ---- */
static void fail(const char *what, const char *detail) {
    fprintf(stderr, "%s\n%s\n", what, detail);
    exit(1);
}

/* ---- Lines: from the state pipe (a bounded wait) or from a file (--dump). ---- */
static int in_fd = -1;
static int in_is_pipe;
static char in_buf[65536];
static size_t in_start, in_end;
static char line[8192];

/* Reads more input after what is kept; 0 when the input has ended. */
static int refill(void) {
    /* Keep the start of a line across the refill. */
    memmove(in_buf, in_buf + in_start, in_end - in_start);
    in_end -= in_start;
    in_start = 0;
    if (in_end == sizeof in_buf) fail("NxtLine?", "a line of the state message is too long");
    for (;;) {
        if (in_is_pipe) {
            struct pollfd p = {in_fd, POLLIN, 0};
            int ready = poll(&p, 1, READ_TIMEOUT_MS);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) fail("PipeIOTimeOut", "no state data for 200 ms");
        }
        ssize_t got = read(in_fd, in_buf + in_end, sizeof in_buf - in_end);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) fail("PipeIOTimeOut", strerror(errno));
        if (got == 0 && in_is_pipe) fail("PipeIOTimeOut", "the engine closed the state pipe");
        in_end += (size_t)got;
        return got > 0;
    }
}

/* The next line without its line feed, into `line`; 0 when the input has ended. */
static int next_line(void) {
    for (;;) {
        char *lf = memchr(in_buf + in_start, '\n', in_end - in_start);
        if (lf != NULL) {
            size_t n = (size_t)(lf - (in_buf + in_start));
            if (n >= sizeof line) fail("NxtLine?", "a line of the state message is too long");
            memcpy(line, in_buf + in_start, n);
            line[n] = '\0';
            in_start += n + 1;
            return 1;
        }
        if (!refill()) return 0;
    }
}

/* Whether any input is left (--dump: the file may end after a message). */
static int more_input(void) {
    return in_start < in_end || refill();
}

/* ---- Reading the state message. ---- */
static char *cursor; /* the next token of `line` */

static void read_line(void) {
    if (!next_line()) fail("NxtLine?", "the input ends inside a state message");
    cursor = line;
}

/* The next token, NUL-terminated in place; "" at the end of the line. */
static const char *token(void) {
    cursor += strspn(cursor, " \t");
    char *start = cursor;
    cursor += strcspn(cursor, " \t");
    if (*cursor != '\0') *cursor++ = '\0';
    return start;
}

static int read_int(void) {
    const char *t = token();
    const char *d = t + (*t == '+' || *t == '-');
    if (*d == '\0' || strspn(d, "0123456789") != strlen(d)) fail("ReadInt?", t);
    errno = 0;
    long v = strtol(t, NULL, 10);
    if (errno != 0 || v < -2147483647L - 1 || v > 2147483647L) fail("ReadInt?", t);
    return (int)v;
}

/* Plain decimal numbers only (digits first): no inf, nan or hexadecimal forms. A bad token
 * stops with `what`: Vec[X]? or Vec[Y]? for a point's coordinates, ReadReal? otherwise. */
static double read_real(const char *what) {
    const char *t = token();
    const char *d = t + (*t == '+' || *t == '-');
    char *end;
    if (!(*d >= '0' && *d <= '9') || strpbrk(d, "xX") != NULL) fail(what, t);
    double v = strtod(t, &end);
    if (*end != '\0' || fabs(v) > 3.4028234663852886e38) fail(what, t);
    return v;
}

static Point read_point(void) {
    Point p;
    p.x = read_real("Vec[X]?");
    p.y = read_real("Vec[Y]?");
    return p;
}

static void read_count(int expected, const char *what) {
    read_line();
    if (read_int() != expected) fail(what, line);
}

static void read_state(State *s) {
    read_line();
    s->turn = read_int();
    read_count(NUM_PUCKS, "NumPucksSent?");
    for (int i = 0; i < NUM_PUCKS; ++i) {
        Puck *p = &s->pucks[i];
        read_line();
        p->pos = read_point();
        p->vel = read_point();
        const char *c = token();
        if (strlen(c) != 1 || c[0] < '0' || c[0] > '2') fail("color?", c);
        p->color = c[0] - '0';
    }
    read_count(NUM_BUMPERS, "NumBumpersSent?");
    for (int i = 0; i < NUM_BUMPERS; ++i) {
        Bumper *b = &s->bumpers[i];
        read_line();
        b->pos = read_point();
        b->vel = read_point();
    }
    read_count(NUM_SLEDS, "NumSledsSent?");
    for (int i = 0; i < NUM_SLEDS; ++i) {
        Sled *d = &s->sleds[i];
        read_line();
        d->pos = read_point();
        d->dir = read_real("ReadReal?");
        read_line();
        int n = read_int();
        /* More points than a trail holds: the first TRAIL_SIZE are kept. */
        d->trail_count = n < 0 ? 0 : n > TRAIL_SIZE ? TRAIL_SIZE : n;
        for (int k = 0; k < d->trail_count; ++k) d->trail[k] = read_point();
    }
}

/* ---- The pipes. ---- */

/* The file of a pipe name: without a PIPE: prefix and options, in upper case, in the
 * folder where the engine makes its pipes. */
static void pipe_file(const char *name, char *path, size_t size) {
    char folder[4096];
    const char *own = getenv("VANTOR_PIPE_DIR"), *run = getenv("XDG_RUNTIME_DIR");
    if (own != NULL && *own != '\0')
        snprintf(folder, sizeof folder, "%s", own);
    else if (run != NULL && *run != '\0')
        snprintf(folder, sizeof folder, "%s/vantor-pipes", run);
    else
        snprintf(folder, sizeof folder, "/tmp/vantor-pipes-%u", (unsigned)geteuid());
    mkdir(folder, 0700);
    int prefix = 1;
    for (int i = 0; i < 5 && prefix; ++i)
        prefix = name[i] != '\0' && (name[i] == "PIPE:"[i] || name[i] == "pipe:"[i]);
    if (prefix) name += 5;
    int n = snprintf(path, size, "%s/%.*s", folder, (int)strcspn(name, "/"), name);
    for (char *c = path + strlen(folder) + 1; n > 0 && *c != '\0'; ++c)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    if (mkfifo(path, 0600) != 0 && errno != EEXIST) fail("OpenPipe FAIL", path);
}

static int open_state_pipe(const char *name) {
    char path[4200];
    pipe_file(name, path, sizeof path);
    int fd = open(path, O_RDONLY | O_NONBLOCK); /* returns at once */
    if (fd < 0) fail("OpenPipe for read FAIL", path);
    return fd;
}

static int open_command_pipe(const char *name) {
    char path[4200];
    pipe_file(name, path, sizeof path);
    for (int waited = 0;; waited += 5) {
        int fd = open(path, O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        /* ENXIO: the engine has not opened its end yet. */
        if (errno != ENXIO || waited >= OPEN_TIMEOUT_MS) fail("OpenPipe for write FAIL", path);
        nanosleep(&(struct timespec){0, 5000000}, NULL);
    }
}

/* Two decimals; rounded first, so that -0.001 is written 0.00 and never -0.00. */
static double two_decimals(double v) {
    double r = round(v * 100) / 100;
    return r == 0 ? 0 : r;
}

static void play(const char *cmd_name, const char *state_name) {
    static State s;
    in_fd = open_state_pipe(state_name); /* the state pipe first, then the command pipe */
    in_is_pipe = 1;
    int cmd = open_command_pipe(cmd_name);
    draw_open();
    for (;;) {
        read_state(&s);
        if (s.turn == -1) break;
        draw_turn = s.turn;
        Move m = choose_move(&s);
        draw_flush();
        char text[200];
        int n = snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f %.2f\n",
                         two_decimals(m.bump1.x), two_decimals(m.bump1.y), two_decimals(m.bump2.x),
                         two_decimals(m.bump2.y), two_decimals(m.sled_turn));
        if (write(cmd, text, (size_t)n) != n) fail("WriteString FAIL", strerror(errno));
    }
    close(cmd);
    close(in_fd);
    if (draw_file != NULL) fclose(draw_file);
}

/* Prints the records of every message in a file, in the kits' common text form. */
static void dump(const char *path) {
    static State s;
    in_fd = open(path, O_RDONLY);
    if (in_fd < 0) fail("cannot open", path);
    for (;;) {
        if (!more_input()) break;
        read_state(&s);
        printf("turn %d\n", s.turn);
        for (int i = 0; i < NUM_PUCKS; ++i) {
            const Puck *p = &s.pucks[i];
            printf("puck %d %.3f %.3f %.3f %.3f %d\n", i, p->pos.x + 0.0, p->pos.y + 0.0,
                   p->vel.x + 0.0, p->vel.y + 0.0, p->color);
        }
        for (int i = 0; i < NUM_BUMPERS; ++i) {
            const Bumper *b = &s.bumpers[i];
            printf("bumper %d %.3f %.3f %.3f %.3f\n", i, b->pos.x + 0.0, b->pos.y + 0.0,
                   b->vel.x + 0.0, b->vel.y + 0.0);
        }
        for (int i = 0; i < NUM_SLEDS; ++i) {
            const Sled *d = &s.sleds[i];
            printf("sled %d %.3f %.3f %.3f %d\ntrail %d", i, d->pos.x + 0.0, d->pos.y + 0.0,
                   d->dir + 0.0, d->trail_count, i);
            for (int k = 0; k < d->trail_count; ++k)
                printf(" %.3f %.3f", d->trail[k].x + 0.0, d->trail[k].y + 0.0);
            printf("\n");
        }
    }
    close(in_fd);
}

int main(int argc, char **argv) {
    static const char usage[] = "usage: bot -cp CMDPIPE -sp STATEPIPE | --dump FILE\n";
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--dump") == 0) {
        dump(argv[2]);
        return 0;
    }
    const char *cmd = NULL, *state = NULL;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "-cp") == 0) cmd = argv[i + 1];
        if (strcmp(argv[i], "-sp") == 0) state = argv[i + 1];
    }
    if (argc != 5 || cmd == NULL || state == NULL) {
        fputs(usage, stderr);
        return 2;
    }
    play(cmd, state);
    return 0;
}
