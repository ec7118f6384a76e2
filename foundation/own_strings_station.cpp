// Our own texts for MQTT telemetry and the station service: ids from
// string_table::kStationFirst, pairs (Russian, English) in id order (the
// names are in foundation/station_text.h).
#include "foundation/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kRecordingElsewhere */
    u"Запись остановлена: в файлы базы данных папки %1 уже записывает другая программа (%2). "
    u"В одну папку записывает только одна программа; просматривать файлы можно.",
    u"Recording stopped: another program (%2) records into the database files of %1. Only one "
    u"program records into a folder; the files can still be viewed.",
    /* kMqttOff */
    u"MQTT: выключено",
    u"MQTT: off",
    /* kMqttConnecting */
    u"MQTT: подключение к %1\u2026",
    u"MQTT: connecting to %1\u2026",
    /* kMqttConnected */
    u"MQTT: подключено к %1",
    u"MQTT: connected to %1",
    /* kMqttRetrying */
    u"MQTT: нет связи с %1 (%2), новая попытка через %3 с",
    u"MQTT: %1 cannot be reached (%2), next try in %3 s",
    /* kMqttRefused */
    u"MQTT: %1 отклонил подключение: %2; новая попытка через %3 с",
    u"MQTT: %1 refused the connection: %2; next try in %3 s",
    /* kMqttNotStarted */
    u"MQTT: публикация не запущена: %1",
    u"MQTT: not publishing: %1",
    /* kReasonLogin */
    u"имя пользователя или пароль не приняты",
    u"user name or password not accepted",
    /* kReasonNotAuthorised */
    u"нет разрешения (имя пользователя, пароль или правила доступа брокера)",
    u"not authorised (user name, password or the broker's access rules)",
    /* kReasonTls */
    u"ошибка TLS: %1 (проверьте файл сертификата CA и имя брокера)",
    u"TLS failed: %1 (check the CA file and the broker's host name)",
    /* kReasonProtocol */
    u"брокер не поддерживает эту версию MQTT",
    u"the broker does not accept this MQTT version",
    /* kReasonLost */
    u"связь потеряна",
    u"connection lost",
    /* kReasonOther */
    u"%1",
    u"%1",
    /* kBadHost */
    u"Брокер MQTT: введите имя узла или IP-адрес (сейчас \u00AB%1\u00BB).",
    u"MQTT broker: enter a host name or an IP address (now \"%1\").",
    /* kBadPort */
    u"Порт брокера MQTT: введите число от 1 до 65535 (сейчас \u00AB%1\u00BB).",
    u"MQTT broker port: enter a number from 1 to 65535 (now \"%1\").",
    /* kBadTopicPrefix */
    u"Префикс топиков: буквы, цифры и . _ -, уровни через /, без + и # (сейчас \u00AB%1\u00BB).",
    u"Topic prefix: letters, digits and . _ -, levels separated by /, no + or # (now \"%1\").",
    /* kBadStation */
    u"Имя станции: до 64 букв, цифр и . _ -, без / + # (сейчас \u00AB%1\u00BB).",
    u"Station name: up to 64 letters, digits and . _ -, no / + # (now \"%1\").",
    /* kBadProtocol */
    u"Версия MQTT: 3.1.1 или 5 (сейчас \u00AB%1\u00BB).",
    u"MQTT version: 3.1.1 or 5 (now \"%1\").",
    /* kBadSwitch */
    u"Раздел [mqtt], ключ %1: ожидается 0 или 1 (сейчас \u00AB%2\u00BB).",
    u"Section [mqtt], key %1: 0 or 1 expected (now \"%2\").",
    /* kBadBrokerUrl */
    u"Брокер: ожидается mqtt://УЗЕЛ[:ПОРТ] или mqtts://УЗЕЛ[:ПОРТ] (сейчас \u00AB%1\u00BB).",
    u"Broker: mqtt://HOST[:PORT] or mqtts://HOST[:PORT] expected (now \"%1\").",
    /* kPasswordFileUnreadable */
    u"Файл пароля MQTT %1 не читается: %2",
    u"The MQTT password file %1 cannot be read: %2",
    /* kPasswordFileOpenToAll */
    u"Файл пароля MQTT %1 может прочитать любой пользователь компьютера; "
    u"разрешите чтение только пользователю станции (chmod 600).",
    u"The MQTT password file %1 can be read by every user of this computer; "
    u"allow only the station's user to read it (chmod 600).",
    /* kCaFileUnreadable */
    u"Файл сертификата CA %1 не читается: %2",
    u"The CA certificate file %1 cannot be read: %2",
    /* kPositionUnreadable */
    u"Позиция отправленных записей %1 не читается (%2); записи сегодняшнего файла будут "
    u"отправлены с начала.",
    u"The position of the sent records %1 cannot be read (%2); today's records are sent again "
    u"from the start.",
    /* kPositionNotSaved */
    u"Позиция отправленных записей %1 не сохранена: %2",
    u"The position of the sent records %1 could not be saved: %2",
    /* kForwardingElsewhere */
    u"Записи папки %1 отправляет брокеру другая программа; эта публикует только текущие "
    u"значения и аварии.",
    u"Another program sends the records of %1 to the broker; this one publishes live values "
    u"and alarms only.",
    /* kAlarmsDropped */
    u"Пока брокер был недоступен, %1 сообщений об авариях пришлось отбросить.",
    u"%1 alarm messages were dropped while the broker could not be reached.",
    /* kStationUsage */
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
    u"The --mqtt options replace the profile's [mqtt] section. Stop: SIGTERM or SIGINT.",
    /* kStationBadOption */
    u"Неизвестный или неполный параметр: %1",
    u"Unknown or incomplete option: %1",
    /* kStationStarted */
    u"Станция %1: папка данных %2, устройство %3",
    u"Station %1: data folder %2, device %3",
    /* kStationConnectFailed */
    u"Контроллер не подключен (%1); новая попытка через %2 с.",
    u"The controller is not connected (%1); next try in %2 s.",
    /* kStationConnected */
    u"Контроллер подключен, версия программы %1.",
    u"The controller is connected, firmware version %1.",
    /* kStationStopping */
    u"Останов (%1)\u2026",
    u"Stopping (%1)\u2026",
    /* kStationStopped */
    u"Остановлено.",
    u"Stopped.",
    /* kStationNoProfile */
    u"Профиль %1 не найден или не читается; используются настройки по умолчанию.",
    u"The profile %1 is missing or cannot be read; the default settings are used.",
    /* kStationFolderMissing */
    u"Папка данных %1 не существует и не может быть создана.",
    u"The data folder %1 does not exist and cannot be created.",
    /* kBrokerCaption */
    u"Брокер:",
    u"Broker:",
    /* kPageConnection */
    u"Устройство и интерфейс",
    u"Device and interface",
    /* kPageMqtt */
    u"Телеметрия MQTT",
    u"MQTT telemetry",
    /* kMqttEnabled */
    u"Публиковать значения брокеру MQTT",
    u"Publish the values to an MQTT broker",
    /* kMqttHost */
    u"Брокер (имя или IP):",
    u"Broker (name or IP):",
    /* kMqttPort */
    u"Порт:",
    u"Port:",
    /* kMqttTls */
    u"Шифрование TLS",
    u"TLS encryption",
    /* kMqttCaFile */
    u"Сертификат CA:",
    u"CA certificate:",
    /* kMqttUser */
    u"Пользователь:",
    u"User name:",
    /* kMqttPasswordFile */
    u"Файл пароля:",
    u"Password file:",
    /* kMqttTopicPrefix */
    u"Префикс топиков:",
    u"Topic prefix:",
    /* kMqttStation */
    u"Имя станции:",
    u"Station name:",
    /* kMqttProtocol */
    u"Версия MQTT:",
    u"MQTT version:",
    /* kBrowse */
    u"Выбрать\u2026",
    u"Browse\u2026",
    /* kMqttTopicsHint */
    u"Топики: %1/status, /live, /alarm, /record",
    u"Topics: %1/status, /live, /alarm, /record",
    /* kMqttTelemetryOnly */
    u"Только телеметрия: команды от брокера не принимаются, насосом по сети управлять нельзя. "
    u"Изменения вступят в силу после перезапуска программы.",
    u"Telemetry only: no command is taken from the broker, nobody on the network can switch "
    u"the pump. Changes take effect after the program restarts.",
    /* kMqttPortHint */
    u"пусто: 1883, с TLS 8883",
    u"empty: 1883, with TLS 8883",
    /* kMqttCaHint */
    u"пусто: сертификаты системы",
    u"empty: the system's certificates",
    /* kMqttPasswordHint */
    u"Файл, первая строка которого - пароль; сам пароль здесь не вводится и не хранится.",
    u"A file whose first line is the password; the password itself is neither typed nor kept "
    u"here.",
    /* kMqttStationHint */
    u"пусто: %1",
    u"empty: %1",
    /* kBrokerOff */
    u"выключено",
    u"off",
    /* kBrokerNotStarted */
    u"не публикуется",
    u"not publishing",
    /* kBrokerConnecting */
    u"подключение\u2026",
    u"connecting\u2026",
    /* kBrokerConnected */
    u"подключено",
    u"connected",
    /* kBrokerRetrying */
    u"нет связи",
    u"cannot be reached",
    /* kBrokerRefused */
    u"отказ",
    u"refused",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kStationBlock = {string_table::kStationFirst, kPairs,
                                                            unsigned(std::size(kPairs) / 2)};
