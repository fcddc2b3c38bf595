# The prefix of the zevra installation this package was built for, when ZEVRA_PREFIX named one
# while the package was built; setup.py rewrites this file in the built package.
PREFIX = ""
