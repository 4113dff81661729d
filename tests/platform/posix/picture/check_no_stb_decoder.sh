#!/usr/bin/env bash
# The module, the host and the tools hold no stb_image decoder, neither
# their own nor Debian's libstb (which carries one): pictures go through the
# decoders made for untrusted input. stb_image_write and stb_image_resize
# are allowed; their symbols are named stbi_write*, stbiw__*, stbir* and
# stbi__stdio_write / stbi__flip_vertically_on_write.
#   check_no_stb_decoder.sh FILE...
set -u
decoder='stbi_(load|info|image_free|failure_reason|is_hdr|set_|zlib_decode)|stbi__(load|info|jpeg|png|gif|bmp|tga|psd|pic|pnm|hdr|decode|parse|start|zbuild|zhuffman|do_zlib|get8|err)'
status=0
for file in "$@"; do
  if [ ! -f "$file" ]; then
    echo "missing: $file"
    status=1
    continue
  fi
  # Defined or imported, in the dynamic table and (when not stripped) the
  # static one.
  symbols=$( { nm -D "$file" 2>/dev/null; nm "$file" 2>/dev/null; } | grep -E "$decoder" | sort -u)
  if [ -n "$symbols" ]; then
    echo "$file holds stb_image decoder symbols:"
    echo "$symbols" | head -5
    status=1
  fi
  # A stripped file keeps the decoder's own error texts.
  if strings -a "$file" | grep -qxE 'no SOI|bad zlib header|bad huffman code|not BMP'; then
    echo "$file holds stb_image's decoder error texts"
    status=1
  fi
  if readelf -d "$file" | grep NEEDED | grep -q 'libstb\.'; then
    echo "$file needs libstb"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "no stb_image decoder in $# file(s)"
exit "$status"
