# shellcheck shell=bash
# Reading an ODBC connection string in bash. Source this file, then call
#   odbc_parse_connection_string STRING
# which fills the associative array odbc_attributes, keyed by the attribute
# name in lower case. Attributes are KEY=VALUE pairs separated by ";". A value
# may be enclosed in braces, inside which ";" is plain text and "}}" stands
# for "}". Returns non-zero, with a message on standard error, when the
# string is malformed.

_odbc_trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  text=${text%"${text##*[![:space:]]}"}
  printf '%s' "$text"
}

odbc_parse_connection_string() {
  local text=$1 length=${#1} i=0 key value
  declare -gA odbc_attributes=()
  while [ "$i" -lt "$length" ]; do
    key=
    while [ "$i" -lt "$length" ] && [ "${text:i:1}" != "=" ] && [ "${text:i:1}" != ";" ]; do
      key+=${text:i:1}
      i=$((i + 1))
    done
    key=$(_odbc_trim "$key")
    if [ "$i" -ge "$length" ] || [ "${text:i:1}" = ";" ]; then
      if [ -n "$key" ]; then
        echo "connection string: attribute \"$key\" has no value" >&2
        return 1
      fi
      i=$((i + 1))
      continue
    fi
    i=$((i + 1))
    while [ "$i" -lt "$length" ] && [ "${text:i:1}" = " " ]; do i=$((i + 1)); done
    value=
    if [ "${text:i:1}" = "{" ]; then
      i=$((i + 1))
      while :; do
        if [ "$i" -ge "$length" ]; then
          echo "connection string: the value of \"$key\" lacks its closing brace" >&2
          return 1
        fi
        if [ "${text:i:1}" = "}" ]; then
          if [ "${text:i+1:1}" = "}" ]; then
            value+="}"
            i=$((i + 2))
            continue
          fi
          i=$((i + 1))
          break
        fi
        value+=${text:i:1}
        i=$((i + 1))
      done
      while [ "$i" -lt "$length" ] && [ "${text:i:1}" = " " ]; do i=$((i + 1)); done
      if [ "$i" -lt "$length" ] && [ "${text:i:1}" != ";" ]; then
        echo "connection string: text after the closing brace of \"$key\"" >&2
        return 1
      fi
    else
      while [ "$i" -lt "$length" ] && [ "${text:i:1}" != ";" ]; do
        value+=${text:i:1}
        i=$((i + 1))
      done
      value=$(_odbc_trim "$value")
    fi
    i=$((i + 1))
    if [ -z "$key" ]; then
      echo "connection string: a value without an attribute name" >&2
      return 1
    fi
    # shellcheck disable=SC2034  # read by the caller
    odbc_attributes[${key,,}]=$value
  done
}
