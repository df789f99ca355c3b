// IDE core.
