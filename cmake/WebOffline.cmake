# Run after the page links (cmake -P): puts the manifest, the icon and the
# service worker next to it, the worker's cache named by a hash of the
# build's files, so that a new build replaces what phones keep offline.
#   -DWEB_SOURCE=<the web/ folder> -DWEB_OUT=<the page's folder>
set(parts "")
foreach(f index.html index.js index.wasm index.data)
  file(SHA256 "${WEB_OUT}/${f}" h)
  string(APPEND parts "${h}")
endforeach()
foreach(f manifest.webmanifest icon.svg)
  file(SHA256 "${WEB_SOURCE}/${f}" h)
  string(APPEND parts "${h}")
  configure_file("${WEB_SOURCE}/${f}" "${WEB_OUT}/${f}" COPYONLY)
endforeach()
string(SHA256 ORV_BUILD_HASH "${parts}")
string(SUBSTRING "${ORV_BUILD_HASH}" 0 16 ORV_BUILD_HASH)
configure_file("${WEB_SOURCE}/sw.js" "${WEB_OUT}/sw.js" @ONLY)
