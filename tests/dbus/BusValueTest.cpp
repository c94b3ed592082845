// Dynamic values and numbered errors crossing the bus in both directions between two
// connections (the bus daemon in between): every kind comes back as the kind it went, arrays
// nest, and what cannot cross is refused before it is sent.
#include "BusTestSupport.h"

#include "dbus/BusPeer.h"
#include "dbus/BusValue.h"
#include "dbus/HostBus.h"
#include "dbus/HostProxies.h"
#include "sim/SimTeacherCallback.h"
#include "support/NullHostContext.h"

#include <map>

namespace korvel::dbus::test {
namespace {

// A host context that answers MachineProperty from a table and keeps what is posted to it.
class EchoContext : public korvel::test::NullHostContext
{
public:
    // Looks the name up in `values`; an unknown name throws NumberedError 7001 with source
    // "EchoContext", and the error test expects exactly that number, source and text back on the
    // proxy's side of the bus.
    Variant MachineProperty(const std::string &name) override
    {
        auto found = values.find(name);
        if (found == values.end())
            throw NumberedError(7001, "EchoContext", "No value named " + name + ".");
        return found->second;
    }
    void MonitorEventPost(int16_t id, const Variant &data) override
    {
        // Each post is kept with its id so a test can compare what arrived with what the proxy
        // sent; the tests clear the list before every post.
        posted.push_back({id, data});
    }

    std::map<std::string, Variant> values;
    std::vector<std::pair<int16_t, Variant>> posted;
};

// Answers every member with a fixed value (zero, false or true); SetUp exports it as the host's
// common data object.
class NullCommonData : public CommonData
{
public:
    void Initialize(int32_t, int32_t) override { }
    double s7() override { return 0; }
    double S8() override { return 0; }
    double S10() override { return 0; }
    int16_t S6A(int16_t) override { return 0; }
    bool Inches() override { return false; }
    bool MpOnLine() override { return true; }
};

// The kind and value of a dynamic value, arrays element by element: "Array(Integer 7, ...)".
std::string Describe(const Variant &value)
{
    // Arrays are described element by element and recursively, so two values match only if every
    // level has the same element count and the same kinds, e.g. an array holding one array of two
    // elements differs from one holding those two elements directly.
    if (value.IsArray()) {
        std::string text = "Array(";
        for (size_t i = 0; i < value.ArraySize(); ++i)
            text += (i ? ", " : "") + Describe(value.At(i));
        return text + ")";
    }
    // Only whether an object is there is compared, not the object itself.
    if (value.IsObject())
        return value.ToObject() ? "Object" : "Nothing";
    // Empty and null carry no value, so their type name alone is compared.
    if (value.IsEmpty() || value.IsNull())
        return value.TypeName();
    return value.TypeName() + " " + value.ToString();
}

// Wraps an Integer 1 in `depth` single-element arrays: Nest(0) is the Integer itself and Nest(2)
// is an array holding an array holding it, so Nest(kMaxDepth) is the deepest value expected to
// cross and Nest(kMaxDepth + 1) one level too deep.
Variant Nest(int depth)
{
    Variant value(int16_t(1));
    for (int i = 0; i < depth; ++i)
        value = Variant::ArrayOf({value});
    return value;
}

class BusValueTest : public ::testing::Test
{
protected:
    // Exports the echo host under its own name on the session bus, then reaches it from a second
    // connection named "other": resolve the name's owner, attach with the host's token and wrap
    // that peer in a HostContextProxy, so every proxy call goes through the bus daemon.
    void SetUp() override
    {
        context = std::make_shared<EchoContext>();
        HostBus::Objects objects {context,
                                  std::make_shared<sim::SimTeacherCallback>(),
                                  std::make_shared<NullCommonData>(),
                                  nullptr,
                                  {}};
        std::string error;
        host = HostBus::Export(QStringLiteral("org.korvel.EchoHost"), objects, error);
        ASSERT_TRUE(host) << error;
        QDBusConnection other
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        const QString owner
            = BusPeer::ResolveOwner(other, QStringLiteral("org.korvel.EchoHost"), error);
        ASSERT_FALSE(owner.isEmpty()) << error;
        peer = std::make_shared<BusPeer>(other, owner, QStringLiteral("org.korvel.EchoHost"));
        peer->Call(QLatin1String(kHostPath), kHostInterface, "AttachWithToken",
                   {host->AttachToken()}, "Host.Attach");
        // No TeacherBus is given (an empty weak pointer); the tests use the proxy only for calls
        // to the host.
        proxy = std::make_shared<HostContextProxy>(peer, std::weak_ptr<TeacherBus>());
    }
    // Released in reverse order of creation: the proxy before the peer it calls through, the host
    // before the "other" connection is dropped.
    void TearDown() override
    {
        proxy.reset();
        peer.reset();
        host.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    }

    std::shared_ptr<EchoContext> context;
    std::shared_ptr<HostBus> host;
    std::shared_ptr<BusPeer> peer;
    std::shared_ptr<HostContextProxy> proxy;
};

TEST_F(BusValueTest, EveryKindComesBackAsTheKindItWent)
{
    const std::pair<const char *, Variant> rows[] = {
        {"empty", Variant()},
        {"null", Variant::Null()},
        {"integer", Variant(int16_t(-32768))},
        {"long", Variant(int32_t(7))}, // a small Long stays a Long
        {"double", Variant(2.5)},
        {"whole double", Variant(3.0)},
        {"string", Variant("Größe µm ✓")},
        {"empty string", Variant("")},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"nothing", Variant(ObjectRef())},
        {"empty array", Variant(VariantArray {})},
        {"nested",
         Variant::ArrayOf({Variant(int16_t(7)), Variant("x"),
                           Variant::ArrayOf({Variant(1.25), Variant::Null()}), Variant(true)})},
        {"deepest", Nest(kMaxDepth)},
    };
    // Each row crosses both ways, as the host's answer to MachineProperty and as the teacher's
    // argument to MonitorEventPost, and its description must be the same on arrival each time.
    for (const auto &[name, value] : rows) {
        SCOPED_TRACE(name);
        // host to teacher: an answer
        context->values[name] = value;
        EXPECT_EQ(Describe(proxy->MachineProperty(name)), Describe(value));
        // teacher to host: an argument
        context->posted.clear();
        proxy->MonitorEventPost(11, value);
        ASSERT_EQ(context->posted.size(), 1u);
        EXPECT_EQ(context->posted[0].first, 11);
        EXPECT_EQ(Describe(context->posted[0].second), Describe(value));
    }
}

TEST_F(BusValueTest, WhatCannotCrossIsRefusedBeforeItIsSent)
{
    // A bare automation object, standing for any object reference, which the rows below expect to
    // be refused.
    struct Thing : AutomationObject
    {
    };
    const std::pair<const char *, Variant> rows[] = {
        {"object", Variant(ObjectRef(std::make_shared<Thing>()))},
        {"object in array",
         Variant::ArrayOf({Variant(1.0), Variant(ObjectRef(std::make_shared<Thing>()))})},
        {"too deep", Nest(kMaxDepth + 1)},
    };
    for (const auto &[name, value] : rows) {
        SCOPED_TRACE(name);
        context->posted.clear();
        // The proxy must throw before sending; the short pump then gives any message that did
        // leave time to arrive, so an empty list shows nothing was sent.
        EXPECT_THROW(proxy->MonitorEventPost(11, value), NumberedError);
        PumpFor(20);
        EXPECT_TRUE(context->posted.empty());
    }
}

TEST_F(BusValueTest, NumberedErrorOfTheOtherSideIsRaisedAgainWithNumberSourceAndDescription)
{
    try {
        proxy->MachineProperty("missing");
        FAIL() << "no error";
    } catch (const NumberedError &error) {
        EXPECT_EQ(error.Number(), 7001);
        EXPECT_EQ(error.Source(), "EchoContext");
        EXPECT_EQ(error.Description(), "No value named missing.");
    }
}

TEST_F(BusValueTest, CallsToAPeerThatHasGoneFailAtOnce)
{
    host.reset(); // the host's objects and its name go
    // Marks the peer as gone so that the call fails at once, with kGeneralError and the proxy's
    // member as its source.
    peer->MarkVanished();
    try {
        proxy->AgentCount();
        FAIL() << "no error";
    } catch (const NumberedError &error) {
        EXPECT_EQ(error.Number(), kGeneralError);
        EXPECT_EQ(error.Source(), "HostContext.AgentCount");
    }
}

} // namespace
} // namespace korvel::dbus::test
