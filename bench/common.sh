# What bench/run and bench/read-back share, sourced by both: the converter's parameter file and
# global configuration in the work folder, and the generated inputs.

# Writes bench_params.txt and bench.conf into the current folder and exports HALVENOR_CONF.
write_converter_setup() { # catalogue folder, work folder
  local catalogues=$1 work=$2
  cat > bench_params.txt <<'PARAMS'
data_type {OceanSITES time-series data}
format_version {1.1}
platform_code {MOOR1}
site_code {MOOR1}
deph {
long_name {Depth}
standard_name {depth}
units {meters}
}
pres {
long_name {Sea pressure}
standard_name {sea_water_pressure}
units {decibar}
}
temp {
long_name {Temperature}
standard_name {sea_water_temperature}
units {degree_Celsius}
}
psal {
long_name {Salinity}
standard_name {sea_water_practical_salinity}
units {psu}
}
PARAMS
  cat > bench.conf <<CONF
HV_ERROR {$catalogues}
HV_LANG {en}
HV_REPORT {$work/report}
OCEAN_TIMESERIES_CONVERTER {
LOG {$work/converter.log}
ODV_LEVEL_COLUMN {Depth}
}
CONF
  export HALVENOR_CONF=$work/bench.conf
}

# The generator's output depends only on its arguments, so an existing file is kept.
generate_input() { # tools folder, file, generator arguments...
  local tools=$1 file=$2
  shift 2
  if [ ! -s "$file" ]; then
    echo "generating $file" >&2
    python3 "$tools/make_inputs.py" "$@" --out "$file.tmp"
    mv "$file.tmp" "$file"
  fi
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
