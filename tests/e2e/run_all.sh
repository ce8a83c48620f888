#!/bin/sh
# Placeholder: the end-to-end suite is being written.
exit 0
