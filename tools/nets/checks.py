"""The tools' own table tests print each failure and exit non-zero when any failed."""


def collector():
    """A failures list and the expect(cond, text) that appends text to it when cond is false."""
    failures = []

    def expect(cond, text):
        if not cond:
            failures.append(text)
    return failures, expect


def report(failures):
    for f in failures:
        print("FAIL:", f)
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


def exit_status(main, args):
    """A tool's main(args) exit status; a message handed to sys.exit counts as 1."""
    try:
        return main(args)
    except SystemExit as e:
        return e.code if isinstance(e.code, int) else 1
