// Broker URLs, station names as topic levels, topics read back, and [mqtt] of Tessaly.ini.

#include "mqtt/mqtt_settings.h"
#include "mqtt/mqtt_topics.h"
#include "protocol/ini_file.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::mqtt;

namespace {

struct UrlCase {
    const char* url;
    bool ok;
    const char* host;
    int port;
    bool tls;
};

class MqttUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttUrl, ParsesOrSaysWhy) {
    const UrlCase& c = GetParam();
    MqttEndpoint endpoint;
    QString error;
    ASSERT_EQ(parseMqttUrl(c.url, endpoint, error), c.ok) << c.url << ": " << error.toStdString();
    if (c.ok) {
        EXPECT_EQ(endpoint.host.toStdString(), c.host);
        EXPECT_EQ(endpoint.port, c.port);
        EXPECT_EQ(endpoint.tls, c.tls);
    } else {
        EXPECT_FALSE(error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, MqttUrl,
    ::testing::Values(UrlCase{"mqtt://127.0.0.1:1884", true, "127.0.0.1", 1884, false},
                      UrlCase{"mqtt://broker.local", true, "broker.local", 1883, false},
                      UrlCase{"mqtts://broker.local", true, "broker.local", 8883, true},
                      UrlCase{"MQTTS://[::1]:9000/", true, "::1", 9000, true},
                      UrlCase{"http://127.0.0.1:1883", false, "", 0, false},
                      UrlCase{"127.0.0.1:1883", false, "", 0, false},
                      UrlCase{"mqtt://", false, "", 0, false},
                      UrlCase{"mqtt://user:secret@host", false, "", 0, false},
                      UrlCase{"mqtt://host:70000", false, "", 0, false},
                      UrlCase{"mqtt://host/topic", false, "", 0, false}));

TEST(MqttTopics, StationNamesCannotChangeATopicsMeaning) {
    EXPECT_EQ(stationTopicName("Stage A").toStdString(), "Stage A");
    EXPECT_EQ(stationTopicName(" a/b+c#d\n ").toStdString(), "a_b_c_d");
    EXPECT_FALSE(stationTopicName("").isEmpty()); // the host name
}

TEST(MqttTopics, OurTopicsReadBackAndOthersAreNotOurs) {
    const auto receiver = parseTopic(receiverTopic("east", 12));
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->station.toStdString(), "east");
    EXPECT_EQ(receiver->kind, TopicParts::Kind::Receiver);
    EXPECT_EQ(receiver->receiver, 12);
    EXPECT_EQ(parseTopic(statusTopic("east"))->kind, TopicParts::Kind::Status);
    EXPECT_EQ(parseTopic(alarmTopic("east"))->kind, TopicParts::Kind::Alarm);
    for (const char* other :
         {"tessaly/v2/east/status", "tessaly/v1//status", "tessaly/v1/east/receiver/0",
          "tessaly/v1/east/receiver/x", "tessaly/v1/east/receiver/012",
          "tessaly/v1/east/status/more", "other/v1/east/status"}) {
        EXPECT_FALSE(parseTopic(other)) << other;
    }
}

TEST(MqttSettings, ReadFromTheMqttSection) {
    const auto ini = IniFile::fromText("[MQTT]\r\nURL= mqtts://b:8884 \r\nca=/etc/ca.pem\r\n"
                                       "user=stage\r\npassword=p w\r\nstation=East\r\n");
    const MqttSettings s = readMqttSettings(ini);
    EXPECT_EQ(s.url.toStdString(), "mqtts://b:8884");
    EXPECT_EQ(s.ca.toStdString(), "/etc/ca.pem");
    EXPECT_EQ(s.user.toStdString(), "stage");
    EXPECT_EQ(s.password.toStdString(), "p w");
    EXPECT_EQ(s.station.toStdString(), "East");
    EXPECT_TRUE(readMqttSettings(IniFile::fromText("")).url.isEmpty()); // off by default
}

} // namespace
