#include "platform/x11/x11_platform.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/x11/command_start.h"
#include "platform/x11/common/x_properties.h"
#include "platform/x11/common/x_reply_items.h"
#include "platform/x11/common/xcb_owned.h"

namespace tobrin {

namespace {
using x11::Items32;
using x11::ReplaceProperty;
using x11::TakeReply;
}  // namespace

void X11Platform::AskForStartRecords() {
  // Asked with the atoms, read when a command is started: the answer comes with the flights of
  // the look-up for a running copy, at no round trip of its own.
  // The lineage as it stands before the records are asked: a tobrin that started this one and
  // is still running then has recorded its start under its own id, and one that has ended by
  // then recorded it under this one's. Read later, when the command is started, a parent that
  // ended meanwhile is gone from the lineage while the records read do not hold its second
  // record yet (a busy machine runs the child first): the chain went unseen.
  m_startLineage = x11::OwnLineage();
  m_startRecordsCookie = xcb_get_property(m_connection, 0, m_root, m_atoms->TOBRIN_STARTS,
                                          XCB_ATOM_CARDINAL, 0, kMostStartRecordCards);
  m_startRecordsAsked = true;
}

void X11Platform::DropStartRecords() {
  if (m_startRecordsAsked) xcb_discard_reply(m_connection, m_startRecordsCookie.sequence);
  m_startRecordsAsked = false;
}

std::optional<std::vector<std::uint32_t>> X11Platform::TakeStartRecords() {
  GetAtoms();
  if (!m_startRecordsAsked) return std::nullopt;
  m_startRecordsAsked = false;
  const auto reply = TakeReply(m_connection, m_startRecordsCookie, xcb_get_property_reply);
  if (reply == nullptr) return std::nullopt;
  if (reply->type == XCB_ATOM_NONE) return std::vector<std::uint32_t>();
  // Another program's value under the name: replaced by a record of ours.
  if (reply->type != XCB_ATOM_CARDINAL || reply->format != 32) return std::nullopt;
  return Items32(reply.get());
}

UINT X11Platform::WinExec(LPCSTR lpCmdLine, UINT) {
  // The display's record of the programs tobrin started stops a chain that a wrapper clearing
  // the environment would hide.
  const std::optional<std::vector<std::uint32_t>> read = TakeStartRecords();
  std::vector<std::uint32_t> records = read.value_or(std::vector<std::uint32_t>());
  const std::uint32_t host = x11::HostNumber();
  const std::optional<x11::ChainLink> fromDisplay =
      x11::FindLink(records, host, read ? m_startLineage : x11::OwnLineage(), x11::NowMs());
  // Each start is recorded twice, each record sent at once: under this process's own id before
  // the program starts (its programs find it among their ancestors while this one runs), and
  // under the program's id after (for when this one has ended). However the two processes are
  // scheduled, a tobrin the program starts finds one of them.
  bool pruned = false;
  const auto record = [&](pid_t pid, const x11::ChainLink& link) {
    if (!m_atoms) return;
    const std::vector<std::uint32_t> one = x11::RecordOf(host, pid, link);
    if (pruned || (read && records.size() + 2 * one.size() <= kMostStartRecordCards / 2)) {
      ReplaceProperty(m_connection, m_root, m_atoms->TOBRIN_STARTS, XCB_ATOM_CARDINAL, 32,
                      static_cast<std::uint32_t>(one.size()), one.data(), XCB_PROP_MODE_APPEND);
    } else {
      // Grown long (or not ours, or not read): only the records young enough to matter are
      // kept. A start another tobrin records in the meantime may be lost; its chain then ends
      // a link later.
      records = x11::YoungRecords(records, link.startedMs);
      records.insert(records.end(), one.begin(), one.end());
      ReplaceProperty(m_connection, m_root, m_atoms->TOBRIN_STARTS, XCB_ATOM_CARDINAL, 32,
                      static_cast<std::uint32_t>(records.size()), records.data());
      pruned = true;
    }
    xcb_flush(m_connection);
  };
  x11::ChainStart started;
  const UINT result = x11::StartCommandLine(
      lpCmdLine != nullptr ? lpCmdLine : "", m_programFolder, fromDisplay, &started,
      [&](const x11::ChainLink& link) { record(::getpid(), link); });
  if (result > 31) record(started.pid, started.link);
  return result;
}

}  // namespace tobrin
