#pragma once
// The serial ports the program can use: real devices from udev (tty subsystem: ttyUSB*, ttyACM*,
// and ttyS* only where a UART is present) and the simulated buses the settings or the command line
// name. Each port has a COM number that stays the same while the program runs and is kept in the
// settings for the next start. Arrival and removal come from a udev monitor and reach listeners as
// WM_DEVICECHANGE (DBT_DEVICEARRIVAL / DBT_DEVICEREMOVECOMPLETE, lParam = COM number) and as signals.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QSocketNotifier;

namespace kiv {

class MessageTarget;

struct SerialPortInfo {
  int com = 0;        // 1..255
  QString name;       // "COM3"
  QString path;       // device node ("/dev/ttyUSB0") or the simulated bus
  bool simulated = false;
};

class SerialPorts : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxCom = 255;

  // settingsFile: INI file that keeps the COM numbers; empty = the application's own settings.
  explicit SerialPorts(const QString& settingsFile = QString(), QObject* parent = nullptr);
  ~SerialPorts() override;
  // The program's one list.
  static SerialPorts& instance();

  // Lists the ports again; names "COMn" in COM order. A device listing that cannot be read shows
  // "获取串口列表信息失败" (each time) and lists the simulated buses only.
  QStringList enumerate();
  // The ports of the last enumeration, in COM order.
  QList<SerialPortInfo> ports() const { return m_ports; }
  // The port of that number from the last enumeration (com 0 when there is none).
  SerialPortInfo find(int com) const;
  QString pathOf(int com) const { return find(com).path; }
  bool isSimulated(int com) const { return find(com).simulated; }
  // The COM number a path has been given in this run or a previous one, 0 when none.
  int comOf(const QString& path) const;

  // Simulated buses (bus files or pseudo-terminal paths); listeners hear of added and removed ones.
  // Starts as the settings' list ("SerialPorts/SimulatedBuses"); the command line may add to it.
  void setSimulatedBuses(const QStringList& buses);
  QStringList configuredSimulatedBuses() const;
  QStringList simulatedBuses() const { return m_simBuses; }

  // Watches udev for arrival and removal; false when the monitor cannot be made.
  bool startMonitor();
  void addListener(MessageTarget* target);
  void removeListener(MessageTarget* target);

  // Tests: replace the udev listing of device nodes (nothing: the listing failed), and report a
  // change as the monitor would.
  using DeviceSource = std::function<std::optional<QStringList>()>;
  void setDeviceSource(DeviceSource source);
  void deviceChanged();

  // The udev listing of real serial device nodes (used unless a source is set); nothing when udev
  // cannot enumerate.
  static std::optional<QStringList> udevSerialDevices();

 signals:
  // Whenever a listing finds a port new or gone (also a listing the program asked for), so the
  // device library can be told each port's line. Listeners' messages come from device changes only.
  void portArrived(const kiv::SerialPortInfo& port);
  void portRemoved(const kiv::SerialPortInfo& port);

 private:
  int assignCom(const QString& path);
  void loadSaved();
  void save();
  void notify(const QList<SerialPortInfo>& before);
  void readMonitor();

  std::unique_ptr<QSettings> m_settings;
  DeviceSource m_source;
  QStringList m_simBuses;
  QList<SerialPortInfo> m_ports;
  QMap<QString, int> m_runComs;    // path -> COM given in this run
  QMap<QString, int> m_savedComs;  // path -> COM from earlier runs
  QList<MessageTarget*> m_listeners;
  struct Monitor;
  std::unique_ptr<Monitor> m_monitor;
};

}  // namespace kiv
