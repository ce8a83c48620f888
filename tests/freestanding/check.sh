#!/bin/sh
# Placeholder: the freestanding check is being written.
exit 0
