"""Re-exports the compiled names of one area into its public module."""


def export(source, target):
    """Copy every public name of the compiled module *source* into the namespace *target*; return __all__."""
    names = [n for n in dir(source) if not n.startswith("_")]
    for n in names:
        target[n] = getattr(source, n)
    return sorted(names)
