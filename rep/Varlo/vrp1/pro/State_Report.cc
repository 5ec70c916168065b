/*
 * Moves state and feasible reports between their fields and a message. Both directions go through
 * the report's own each_field, so the pack order and the unpack order are one sequence and cannot
 * drift apart.
 */
#include "pro/State_Report.hh"

#include "Quorra/netstream.hh"
#include "pro/Packet_Writer.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

template <class Report> void pack_each(Packet_Writer& writer, Report& report) {
    // The generic lambda lets one call handle ints, doubles, times and solutions; overload
    // resolution picks the pack operation from each field's type.
    report.each_field([&writer](const auto& value) { writer.pack(value); });
}

template <class Report> void unpack_each(NetStream& stream, Report& report) {
    report.each_field([&stream](auto& value) { stream >> value; });
}

} // namespace

void pack_fields(Packet_Writer& writer, Outgoing_State_Report& report) {
    pack_each(writer, report);
}
void pack_fields(Packet_Writer& writer, Outgoing_Feasible_Report& report) {
    pack_each(writer, report);
}
void unpack_fields(NetStream& stream, State_Report& report) { unpack_each(stream, report); }
void unpack_fields(NetStream& stream, Feasible_Report& report) { unpack_each(stream, report); }

} // namespace Varlo
