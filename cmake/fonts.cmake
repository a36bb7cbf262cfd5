# Fills $FONTDATA (data/fonts beside each executable) from Debian's fonts; filled in by the font system.
