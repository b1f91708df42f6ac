"""The tools' own table tests print each failure and exit non-zero when any failed."""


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
