# Sourced by the scripts that fetch Debian source packages: sets `mirror` to the Debian mirror
# the system already uses (the first deb822 URIs line), else the default one.
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  mirror="$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)"
fi
case "$mirror" in
  http://*|https://*) ;;
  *) mirror="http://deb.debian.org/debian" ;;
esac
case "$mirror" in
  *-security*) mirror="http://deb.debian.org/debian" ;;
esac
