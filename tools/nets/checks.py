"""The tools' own table tests print each failure and exit non-zero when any failed."""


def report(failures):
    for f in failures:
        print("FAIL:", f)
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0
