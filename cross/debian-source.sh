# Sourced by the cross builds of outside libraries: fetches and unpacks Debian's own source
# packages. apt works on a private sources file and private lists, so the machine's apt setup
# is untouched.
#   debian_source_use <folder>   keeps apt's files under <folder>/apt, the trees under <folder>/source
#   fetch_source <package>       unpacks the package's source once; prints its tree

debian_source_use() {
  source_root=$1
  local apt_dir=$source_root/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$source_root/source"
  # The sources of the release this machine runs, so that they match its packages.
  local release
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat > "$apt_dir/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/debian-src.sources"
    -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
  )
}

fetch_source() {
  local tree
  tree=$(find "$source_root/source" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1)
  if [ -z "$tree" ]; then
    echo "Fetching Debian's $1 source package" >&2
    [ -f "$source_root/apt/lists/.updated" ] || {
      apt-get "${apt_options[@]}" -q update >&2 && touch "$source_root/apt/lists/.updated"
    }
    (cd "$source_root/source" && apt-get "${apt_options[@]}" -q source "$1" >&2)
    tree=$(find "$source_root/source" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -n 1)
  fi
  [ -n "$tree" ] || { echo "fetch_source: no $1 source tree under $source_root/source" >&2; exit 1; }
  echo "$tree"
}
