# Every version the project ships, each written once: the products' own, which
# hosts see and saved projects rely on, and the release that carries both, from
# which the Debian package's and the Windows installer's versions are made.
# CHANGELOG.md has a section for each release.

# Quaverline's is part of its frozen host contract.
set (QUAVERLINE_VERSION "1.0.4")
set (QUAVERLINE_SYNC_VERSION "1.1.0")
set (QUAVERLINE_RELEASE_VERSION "1.1.0")
