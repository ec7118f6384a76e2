// Our own texts for MQTT telemetry and the station service: ids from
// string_table::kStationFirst, each text with its id, Russian and English
// (the names are in foundation/station_text.h).
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kStationFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    // kRecordingElsewhere
    {kStationFirst + 0,
     u"Запись остановлена: в файлы базы данных папки %1 уже записывает другая программа (%2). "
     u"В одну папку записывает только одна программа; просматривать файлы можно.",
     u"Recording stopped: another program (%2) records into the database files of %1. Only one "
     u"program records into a folder; the files can still be viewed."},
    // kMqttOff
    {kStationFirst + 1,
     u"MQTT: выключено",
     u"MQTT: off"},
    // kMqttConnecting
    {kStationFirst + 2,
     u"MQTT: подключение к %1\u2026",
     u"MQTT: connecting to %1\u2026"},
    // kMqttConnected
    {kStationFirst + 3,
     u"MQTT: подключено к %1",
     u"MQTT: connected to %1"},
    // kMqttRetrying
    {kStationFirst + 4,
     u"MQTT: нет связи с %1 (%2), новая попытка через %3 с",
     u"MQTT: %1 cannot be reached (%2), next try in %3 s"},
    // kMqttRefused
    {kStationFirst + 5,
     u"MQTT: %1 отклонил подключение: %2; новая попытка через %3 с",
     u"MQTT: %1 refused the connection: %2; next try in %3 s"},
    // kMqttNotStarted
    {kStationFirst + 6,
     u"MQTT: публикация не запущена: %1",
     u"MQTT: not publishing: %1"},
    // kReasonLogin
    {kStationFirst + 7,
     u"имя пользователя или пароль не приняты",
     u"user name or password not accepted"},
    // kReasonNotAuthorised
    {kStationFirst + 8,
     u"нет разрешения (имя пользователя, пароль или правила доступа брокера)",
     u"not authorised (user name, password or the broker's access rules)"},
    // kReasonTls
    {kStationFirst + 9,
     u"ошибка TLS: %1 (проверьте файл сертификата CA и имя брокера)",
     u"TLS failed: %1 (check the CA file and the broker's host name)"},
    // kReasonProtocol
    {kStationFirst + 10,
     u"брокер не поддерживает эту версию MQTT",
     u"the broker does not accept this MQTT version"},
    // kReasonLost
    {kStationFirst + 11,
     u"связь потеряна",
     u"connection lost"},
    // kReasonOther
    {kStationFirst + 12,
     u"%1",
     u"%1"},
    // kBadHost
    {kStationFirst + 13,
     u"Брокер MQTT: введите имя узла или IP-адрес (сейчас \u00AB%1\u00BB).",
     u"MQTT broker: enter a host name or an IP address (now \"%1\")."},
    // kBadPort
    {kStationFirst + 14,
     u"Порт брокера MQTT: введите число от 1 до 65535 (сейчас \u00AB%1\u00BB).",
     u"MQTT broker port: enter a number from 1 to 65535 (now \"%1\")."},
    // kBadTopicPrefix
    {kStationFirst + 15,
     u"Префикс топиков: буквы, цифры и . _ -, уровни через /, без + и # (сейчас \u00AB%1\u00BB).",
     u"Topic prefix: letters, digits and . _ -, levels separated by /, no + or # (now \"%1\")."},
    // kBadStation
    {kStationFirst + 16,
     u"Имя станции: до 64 букв, цифр и . _ -, без / + # (сейчас \u00AB%1\u00BB).",
     u"Station name: up to 64 letters, digits and . _ -, no / + # (now \"%1\")."},
    // kBadProtocol
    {kStationFirst + 17,
     u"Версия MQTT: 3.1.1 или 5 (сейчас \u00AB%1\u00BB).",
     u"MQTT version: 3.1.1 or 5 (now \"%1\")."},
    // kBadSwitch
    {kStationFirst + 18,
     u"Раздел [mqtt], ключ %1: ожидается 0 или 1 (сейчас \u00AB%2\u00BB).",
     u"Section [mqtt], key %1: 0 or 1 expected (now \"%2\")."},
    // kBadBrokerUrl
    {kStationFirst + 19,
     u"Брокер: ожидается mqtt://УЗЕЛ[:ПОРТ] или mqtts://УЗЕЛ[:ПОРТ] (сейчас \u00AB%1\u00BB).",
     u"Broker: mqtt://HOST[:PORT] or mqtts://HOST[:PORT] expected (now \"%1\")."},
    // kPasswordFileUnreadable
    {kStationFirst + 20,
     u"Файл пароля MQTT %1 не читается: %2",
     u"The MQTT password file %1 cannot be read: %2"},
    // kPasswordFileOpenToAll
    {kStationFirst + 21,
     u"Файл пароля MQTT %1 может прочитать любой пользователь компьютера; "
     u"разрешите чтение только пользователю станции (chmod 600).",
     u"The MQTT password file %1 can be read by every user of this computer; "
     u"allow only the station's user to read it (chmod 600)."},
    // kCaFileUnreadable
    {kStationFirst + 22,
     u"Файл сертификата CA %1 не читается: %2",
     u"The CA certificate file %1 cannot be read: %2"},
    // kPositionUnreadable
    {kStationFirst + 23,
     u"Позиция отправленных записей %1 не читается (%2); записи сегодняшнего файла будут "
     u"отправлены с начала.",
     u"The position of the sent records %1 cannot be read (%2); today's records are sent again "
     u"from the start."},
    // kPositionNotSaved
    {kStationFirst + 24,
     u"Позиция отправленных записей %1 не сохранена: %2",
     u"The position of the sent records %1 could not be saved: %2"},
    // kForwardingElsewhere
    {kStationFirst + 25,
     u"Записи папки %1 отправляет брокеру другая программа; эта публикует только текущие "
     u"значения и аварии.",
     u"Another program sends the records of %1 to the broker; this one publishes live values "
     u"and alarms only."},
    // kAlarmsDropped
    {kStationFirst + 26,
     u"Пока брокер был недоступен, %1 сообщений об авариях пришлось отбросить.",
     u"%1 alarm messages were dropped while the broker could not be reached."},
    // kStationUsage
    {kStationFirst + 27,
     u"Использование: hlc20-station [параметры]\n"
     u"Опрашивает контроллер ХЛК-20 по профилю CPL_HLC20.INI, записывает файлы базы данных\n"
     u"и публикует значения брокеру MQTT. Команды от брокера не принимаются.\n\n"
     u"  --home ПАПКА               папка данных (иначе $HLC20_HOME)\n"
     u"  --mqtt mqtt://УЗЕЛ[:ПОРТ]  брокер (mqtts:// - с TLS)\n"
     u"  --mqtt-ca ФАЙЛ             сертификат CA для TLS\n"
     u"  --mqtt-user ИМЯ            имя пользователя брокера\n"
     u"  --mqtt-password-file ФАЙЛ  файл с паролем (первая строка)\n"
     u"  --mqtt-protocol 3.1.1|5    версия MQTT\n"
     u"  --station ИМЯ              имя станции в топиках (иначе имя компьютера)\n"
     u"  --topic-prefix ПРЕФИКС     начало топиков (по умолчанию hlc20)\n"
     u"  --no-mqtt                  не публиковать\n"
     u"  --language ru|en           язык сообщений (иначе язык профиля)\n"
     u"  --help                     эта справка\n\n"
     u"Параметры --mqtt... заменяют раздел [mqtt] профиля. Останов: SIGTERM или SIGINT.",
     u"Usage: hlc20-station [options]\n"
     u"Polls an HLC-20 controller as the profile CPL_HLC20.INI says, records day files and\n"
     u"publishes the values to an MQTT broker. No command is taken from the broker.\n\n"
     u"  --home FOLDER              data folder (else $HLC20_HOME)\n"
     u"  --mqtt mqtt://HOST[:PORT]  the broker (mqtts:// for TLS)\n"
     u"  --mqtt-ca FILE             CA certificate for TLS\n"
     u"  --mqtt-user NAME           user name at the broker\n"
     u"  --mqtt-password-file FILE  file holding the password (its first line)\n"
     u"  --mqtt-protocol 3.1.1|5    MQTT version\n"
     u"  --station NAME             station name in the topics (else the host name)\n"
     u"  --topic-prefix PREFIX      start of the topics (default hlc20)\n"
     u"  --no-mqtt                  do not publish\n"
     u"  --language ru|en           language of the messages (else the profile's)\n"
     u"  --help                     this text\n\n"
     u"The --mqtt options replace the profile's [mqtt] section. Stop: SIGTERM or SIGINT."},
    // kStationBadOption
    {kStationFirst + 28,
     u"Неизвестный или неполный параметр: %1",
     u"Unknown or incomplete option: %1"},
    // kStationStarted
    {kStationFirst + 29,
     u"Станция %1: папка данных %2, устройство %3",
     u"Station %1: data folder %2, device %3"},
    // kStationConnectFailed
    {kStationFirst + 30,
     u"Контроллер не подключен (%1); новая попытка через %2 с.",
     u"The controller is not connected (%1); next try in %2 s."},
    // kStationConnected
    {kStationFirst + 31,
     u"Контроллер подключен, версия программы %1.",
     u"The controller is connected, firmware version %1."},
    // kStationStopping
    {kStationFirst + 32,
     u"Останов (%1)\u2026",
     u"Stopping (%1)\u2026"},
    // kStationStopped
    {kStationFirst + 33,
     u"Остановлено.",
     u"Stopped."},
    // kStationNoProfile
    {kStationFirst + 34,
     u"Профиль %1 не найден или не читается; используются настройки по умолчанию.",
     u"The profile %1 is missing or cannot be read; the default settings are used."},
    // kStationFolderMissing
    {kStationFirst + 35,
     u"Папка данных %1 не существует и не может быть создана.",
     u"The data folder %1 does not exist and cannot be created."},
    // kBrokerCaption
    {kStationFirst + 36,
     u"Брокер:",
     u"Broker:"},
    // kPageConnection
    {kStationFirst + 37,
     u"Устройство и интерфейс",
     u"Device and interface"},
    // kPageMqtt
    {kStationFirst + 38,
     u"Телеметрия MQTT",
     u"MQTT telemetry"},
    // kMqttEnabled
    {kStationFirst + 39,
     u"Публиковать значения брокеру MQTT",
     u"Publish the values to an MQTT broker"},
    // kMqttHost
    {kStationFirst + 40,
     u"Брокер (имя или IP):",
     u"Broker (name or IP):"},
    // kMqttPort
    {kStationFirst + 41,
     u"Порт:",
     u"Port:"},
    // kMqttTls
    {kStationFirst + 42,
     u"Шифрование TLS",
     u"TLS encryption"},
    // kMqttCaFile
    {kStationFirst + 43,
     u"Сертификат CA:",
     u"CA certificate:"},
    // kMqttUser
    {kStationFirst + 44,
     u"Пользователь:",
     u"User name:"},
    // kMqttPasswordFile
    {kStationFirst + 45,
     u"Файл пароля:",
     u"Password file:"},
    // kMqttTopicPrefix
    {kStationFirst + 46,
     u"Префикс топиков:",
     u"Topic prefix:"},
    // kMqttStation
    {kStationFirst + 47,
     u"Имя станции:",
     u"Station name:"},
    // kMqttProtocol
    {kStationFirst + 48,
     u"Версия MQTT:",
     u"MQTT version:"},
    // kBrowse
    {kStationFirst + 49,
     u"Выбрать\u2026",
     u"Browse\u2026"},
    // kMqttTopicsHint
    {kStationFirst + 50,
     u"Топики: %1/status, /live, /alarm, /record",
     u"Topics: %1/status, /live, /alarm, /record"},
    // kMqttTelemetryOnly
    {kStationFirst + 51,
     u"Только телеметрия: команды от брокера не принимаются, насосом по сети управлять нельзя. "
     u"Изменения вступят в силу после перезапуска программы.",
     u"Telemetry only: no command is taken from the broker, nobody on the network can switch "
     u"the pump. Changes take effect after the program restarts."},
    // kMqttPortHint
    {kStationFirst + 52,
     u"пусто: 1883, с TLS 8883",
     u"empty: 1883, with TLS 8883"},
    // kMqttCaHint
    {kStationFirst + 53,
     u"пусто: сертификаты системы",
     u"empty: the system's certificates"},
    // kMqttPasswordHint
    {kStationFirst + 54,
     u"Файл, первая строка которого - пароль; сам пароль здесь не вводится и не хранится.",
     u"A file whose first line is the password; the password itself is neither typed nor kept "
     u"here."},
    // kMqttStationHint
    {kStationFirst + 55,
     u"пусто: %1",
     u"empty: %1"},
    // kBrokerOff
    {kStationFirst + 56,
     u"выключено",
     u"off"},
    // kBrokerNotStarted
    {kStationFirst + 57,
     u"не публикуется",
     u"not publishing"},
    // kBrokerConnecting
    {kStationFirst + 58,
     u"подключение\u2026",
     u"connecting\u2026"},
    // kBrokerConnected
    {kStationFirst + 59,
     u"подключено",
     u"connected"},
    // kBrokerRetrying
    {kStationFirst + 60,
     u"нет связи",
     u"cannot be reached"},
    // kBrokerRefused
    {kStationFirst + 61,
     u"отказ",
     u"refused"},
};
// clang-format on
} // namespace

// The block pairs kStationFirst with the table and its length, 62 entries counted by std::size
// when the program is compiled. Ids run from kStationFirst + 0 to + 61 in array order with no gap,
// so entry i carries kStationFirst + i, and a new text belongs at the end with the next number.
// The markers are numbered rather than placed: in kRecordingElsewhere the Russian text puts %1
// before %2 and the English one puts %2 first, yet each language carries the same two markers.
const string_table::OwnBlock string_table::kStationBlock = {string_table::kStationFirst, kTexts,
                                                            unsigned(std::size(kTexts))};
