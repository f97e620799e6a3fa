/*
 * Merges udev's serial devices with the simulated buses, gives each path a COM number and reports
 * what came or went. enumerate() does the work: it takes the device nodes, numbers them through
 * assignCom(), replaces m_ports and emits signals for the differences. deviceChanged() and
 * setSimulatedBuses() copy m_ports first, so that notify() can post the same differences to the
 * listeners. The udev monitor drives deviceChanged() through a socket notifier, so it needs a
 * running event loop.
 */
#include "platform/SerialPorts.h"

#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>
#include <libudev.h>

namespace kiv {
namespace {

constexpr const char* kSettingsKey = "SerialPorts/Assigned";  // list of "COM|path"
constexpr const char* kSimBusesKey = "SerialPorts/SimulatedBuses";

// USB and ACM names pass on the name alone. A ttyS node must also have a readable type other than
// 0: ttyS0 with type "4" passes, while "0" or no attribute at all rejects it.
bool isSerialName(const QString& sysname, udev_device* dev) {
  static const QRegularExpression usb(QStringLiteral("^tty(USB|ACM)\\d+$"));
  static const QRegularExpression uart(QStringLiteral("^ttyS\\d+$"));
  if (usb.match(sysname).hasMatch()) return true;
  if (!uart.match(sysname).hasMatch()) return false;
  // Every ttyS node exists whether or not a UART is behind it; the port type is 0 when there is none.
  const char* type = dev ? udev_device_get_sysattr_value(dev, "type") : nullptr;
  return type && QByteArray(type).trimmed() != "0";
}

// Ports of `list` that `other` does not hold.
QList<SerialPortInfo> changes(const QList<SerialPortInfo>& list, const QList<SerialPortInfo>& other) {
  QList<SerialPortInfo> out;
  for (const SerialPortInfo& p : list) {
    // Path and number must both match, so a path that came back under another number counts as
    // removed and as arrived.
    const bool kept = std::any_of(other.begin(), other.end(),
                                  [&](const SerialPortInfo& q) { return q.path == p.path && q.com == p.com; });
    if (!kept) out.push_back(p);
  }
  return out;
}

}  // namespace

// Owns the udev handles. The notifier goes first because it watches a descriptor that belongs to
// mon.
struct SerialPorts::Monitor {
  udev* u = nullptr;
  udev_monitor* mon = nullptr;
  std::unique_ptr<QSocketNotifier> notifier;
  ~Monitor() {
    notifier.reset();
    if (mon) udev_monitor_unref(mon);
    if (u) udev_unref(u);
  }
};

SerialPorts::SerialPorts(const QString& settingsFile, QObject* parent) : QObject(parent) {
  m_settings = settingsFile.isEmpty() ? std::make_unique<QSettings>()
                                      : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
  loadSaved();
  m_simBuses = configuredSimulatedBuses();
}

QStringList SerialPorts::configuredSimulatedBuses() const {
  QStringList buses = m_settings->value(kSimBusesKey).toStringList();
  buses.removeAll(QString());
  return buses;
}

SerialPorts::~SerialPorts() = default;

SerialPorts& SerialPorts::instance() {
  // Never deleted, so its destructor does not run during static destruction, after the application
  // object may be gone.
  static SerialPorts* ports = new SerialPorts();
  return *ports;
}

std::optional<QStringList> SerialPorts::udevSerialDevices() {
  udev* u = udev_new();
  if (!u) return std::nullopt;
  udev_enumerate* e = udev_enumerate_new(u);
  if (!e || udev_enumerate_add_match_subsystem(e, "tty") < 0 || udev_enumerate_scan_devices(e) < 0) {
    // Unref accepts null, so this branch also serves a failed udev_enumerate_new.
    udev_enumerate_unref(e);
    udev_unref(u);
    return std::nullopt;
  }
  QStringList out;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
    // A device can vanish between the scan and this lookup; it is left out and the listing goes
    // on.
    if (!dev) continue;
    const char* node = udev_device_get_devnode(dev);
    if (node && isSerialName(QString::fromUtf8(udev_device_get_sysname(dev)), dev)) out << QString::fromUtf8(node);
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  udev_unref(u);
  return out;
}

void SerialPorts::loadSaved() {
  m_savedComs.clear();
  for (const QString& entry : m_settings->value(kSettingsKey).toStringList()) {
    // "3|/dev/ttyUSB0" gives bar 1, number 3 and the path from index 2. Without a bar the index is
    // -1 and the entry is dropped below; only the first bar splits, so a path may contain others.
    const int bar = entry.indexOf(QLatin1Char('|'));
    bool ok = false;
    const int com = entry.left(bar).toInt(&ok);
    if (bar > 0 && ok && com >= 1 && com <= kMaxCom) m_savedComs.insert(entry.mid(bar + 1), com);
  }
}

// Merges this run's numbers over the saved ones, so ports absent today keep theirs. With A=3 and
// B=5 saved and C given 3 in this run, the result is B=5 and C=3.
void SerialPorts::save() {
  QMap<QString, int> all = m_savedComs;
  for (auto it = m_runComs.begin(); it != m_runComs.end(); ++it) {
    // A number given to another path in this run no longer belongs to the old one.
    for (auto s = all.begin(); s != all.end();) {
      if (s.value() == it.value() && s.key() != it.key()) s = all.erase(s);
      else ++s;
    }
    all.insert(it.key(), it.value());
  }
  QStringList list;
  for (auto it = all.begin(); it != all.end(); ++it) list << QString::number(it.value()) + QLatin1Char('|') + it.key();
  m_settings->setValue(kSettingsKey, list);
  m_settings->sync();
  m_savedComs = all;
}

// Order of choice: the number given in this run, the saved one if still free, the lowest neither
// used nor reserved, then the lowest unused. With 1 and 2 saved for other paths, a new path gets
// 3. Entries are not removed from m_runComs, so a replugged device gets its number back. Returns 0
// once all 255 are given out.
int SerialPorts::assignCom(const QString& path) {
  if (int com = m_runComs.value(path)) return com;
  QSet<int> used;
  for (int c : m_runComs) used.insert(c);
  int com = m_savedComs.value(path);
  if (com == 0 || used.contains(com)) {
    QSet<int> reserved;
    for (int c : m_savedComs) reserved.insert(c);
    com = 0;
    for (int c = 1; c <= kMaxCom && !com; ++c)
      if (!used.contains(c) && !reserved.contains(c)) com = c;
    // All numbers reserved by earlier runs: take the lowest one this run has not given out.
    for (int c = 1; c <= kMaxCom && !com; ++c)
      if (!used.contains(c)) com = c;
  }
  if (com == 0) return 0;
  m_runComs.insert(path, com);
  save();
  return com;
}

int SerialPorts::comOf(const QString& path) const {
  if (int com = m_runComs.value(path)) return com;
  return m_savedComs.value(path);
}

QStringList SerialPorts::enumerate() {
  QList<SerialPortInfo> ports;
  QSet<QString> seen;
  // The first entry for a path wins. Devices are added before buses, so a bus naming a listed
  // device node stays a real port.
  auto add = [&](const QString& path, bool simulated) {
    if (path.isEmpty() || seen.contains(path)) return;
    seen.insert(path);
    const int com = assignCom(path);
    if (com == 0) return;
    ports.push_back(SerialPortInfo{com, QStringLiteral("COM%1").arg(com), path, simulated});
  };
  // A listing that cannot be read gives no real port this time; the simulated buses stay.
  const std::optional<QStringList> devices = m_source ? m_source() : udevSerialDevices();
  for (const QString& d : devices.value_or(QStringList())) add(d, false);
  for (const QString& b : m_simBuses) add(b, true);
  std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) { return a.com < b.com; });
  // The new list is in place before the signals go out, so a slot that calls find() sees the
  // current ports.
  const QList<SerialPortInfo> before = std::exchange(m_ports, ports);
  for (const SerialPortInfo& p : changes(before, m_ports)) emit portRemoved(p);
  for (const SerialPortInfo& p : changes(m_ports, before)) emit portArrived(p);
  if (!devices) appMessageBox(QStringLiteral("获取串口列表信息失败"));
  QStringList names;
  for (const SerialPortInfo& p : m_ports) names << p.name;
  return names;
}

SerialPortInfo SerialPorts::find(int com) const {
  for (const SerialPortInfo& p : m_ports)
    if (p.com == com) return p;
  return {};
}

void SerialPorts::setSimulatedBuses(const QStringList& buses) {
  // Must be copied before enumerate() replaces m_ports, or notify() would find no difference.
  const QList<SerialPortInfo> before = m_ports;
  m_simBuses = buses;
  enumerate();
  notify(before);
}

void SerialPorts::setDeviceSource(DeviceSource source) { m_source = std::move(source); }

void SerialPorts::deviceChanged() {
  const QList<SerialPortInfo> before = m_ports;
  enumerate();
  notify(before);
}

void SerialPorts::notify(const QList<SerialPortInfo>& before) {
  for (const SerialPortInfo& p : changes(before, m_ports))
    for (MessageTarget* t : m_listeners) postMessage(t, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, p.com);
  for (const SerialPortInfo& p : changes(m_ports, before))
    for (MessageTarget* t : m_listeners) postMessage(t, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, p.com);
}

void SerialPorts::addListener(MessageTarget* target) {
  // A target entered twice would get each message twice.
  if (target && !m_listeners.contains(target)) m_listeners.push_back(target);
}

// The list holds plain pointers, so a target must be removed before it is destroyed.
void SerialPorts::removeListener(MessageTarget* target) { m_listeners.removeAll(target); }

// On a failed step the local Monitor releases what was made so far and m_monitor stays empty, so a
// later call can try again.
bool SerialPorts::startMonitor() {
  if (m_monitor) return true;
  auto m = std::make_unique<Monitor>();
  m->u = udev_new();
  if (!m->u) return false;
  // The "udev" source reports a device after udev's rules have run, when its node is ready to use.
  m->mon = udev_monitor_new_from_netlink(m->u, "udev");
  if (!m->mon) return false;
  // The filter has to be installed before receiving is enabled.
  if (udev_monitor_filter_add_match_subsystem_devtype(m->mon, "tty", nullptr) < 0) return false;
  if (udev_monitor_enable_receiving(m->mon) < 0) return false;
  const int fd = udev_monitor_get_fd(m->mon);
  if (fd < 0) return false;
  m->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(m->notifier.get(), &QSocketNotifier::activated, this, [this] { readMonitor(); });
  m_monitor = std::move(m);
  // Listed only once the monitor is receiving, so a device plugged in meanwhile is not missed.
  if (m_ports.isEmpty()) enumerate();
  return true;
}

void SerialPorts::readMonitor() {
  bool changed = false;
  // Drains the queued events first, so four ports of one adapter arriving together cause one
  // enumeration instead of four. Actions other than add and remove are ignored.
  while (udev_device* dev = udev_monitor_receive_device(m_monitor->mon)) {
    const QByteArray action = udev_device_get_action(dev);
    if (action == "add" || action == "remove") changed = true;
    udev_device_unref(dev);
  }
  if (changed) deviceChanged();
}

}  // namespace kiv
