// Class registration against the real Lua: methods and overloads, properties, fields, statics,
// constants, enumerations, inheritance (with pointer adjustment and dynamic types), private
// members opened by native.hotfix, and the errors that name the member.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/Class.h"
#include "binding/ClassRegistry.h"
#include "binding/Enum.h"
#include "binding/HookSlot.h"
#include "binding/LuaFunction.h"
#include "engine/core/ObjectAccess.h"
#include "engine/core/TypeRegistry.h"
#include "tests/binding/LuaFixture.h"

namespace {

// C++ types are registered with binding::Class and then used from Lua, where Eval returns an
// expression's value as text and RunError returns a failing script's message. ClassTest registers
// Account before each test, while the tests on late registration and on handles bring small types
// of their own. InheritanceTest registers a hierarchy of shapes and also covers engine objects.
// Larger groups of checks are tables of scripts with their expected text, run in one loop.
// Account's static members live as long as the process, so what one test writes to them is still
// there in the next.
enum class Color { Red = 0, Green = 5 };

#define ACCOUNT_HOOKS(OP, CTOR) OP(Deposit, 0)
// The class name is the same text that is given to binding::Class, and Deposit is the member that
// the hotfix test passes to native.hotfix.
BINDING_HOOK_TABLE(AccountHooks, "Test.Account", ACCOUNT_HOOKS);

// Offers the different kinds of member that can be registered. The three Deposit overloads differ
// in their arguments, one number, two numbers or a text, so a script's arguments alone decide
// which one runs.
class Account {
public:
    Account() { ++created; }
    int Deposit(int n) { return balance += n; }
    int Deposit(int a, int b) { return balance += a * b; }
    std::string Deposit(const std::string& note) {
        notes.push_back(note);
        return "noted " + note;
    }
    int GetBalance() const { return balance; }
    void SetBalance(int b) { balance = b; }
    void Fail(const std::string& message) { throw std::runtime_error(message); }
    int Paint(Color c) { return static_cast<int>(c); }
    // Integer division drops the fraction: 100 gives 100 + 5 = 105, while 19 would stay 19.
    static int Interest(int amount) { return amount + amount / 20; }

    int balance = 0;
    // As a const member it can be registered for reading only; a script that assigns it gets "is
    // read-only".
    const int id = 7;
    std::vector<std::string> notes;
    std::string owner;

    // Counts default constructions only, since the implicit copy constructor does not touch it.
    static inline int created = 0;
    static inline std::string bankName = "First";

    // Being a member, this function may take the addresses of the private members that it
    // registers.
    static void Register(binding::LuaEnv& env);

private:
    int secret_ = 42;
    int Peek() const { return secret_ * 2; }
    static inline int vault = 1000;
};

void Account::Register(binding::LuaEnv& env) {
    // The casts each pick one Deposit, whose name alone would be ambiguous. Private() applies to
    // the members that follow it in the chain, so it stands after the public ones; a public member
    // added below it would be hidden from scripts until a hotfix.
    binding::Class<Account>(env, "Test.Account")
        .Constructor<>()
        .Method("Deposit", static_cast<int (Account::*)(int)>(&Account::Deposit),
                static_cast<int (Account::*)(int, int)>(&Account::Deposit),
                static_cast<std::string (Account::*)(const std::string&)>(&Account::Deposit))
        .Method("Fail", &Account::Fail)
        .Method("Paint", &Account::Paint)
        .Method("Twice", [](Account* a, int n) { return a->Deposit(n) + a->Deposit(n); })
        .Property("Balance", &Account::GetBalance, &Account::SetBalance)
        .WriteProperty("Owner", [](Account& a, std::string o) { a.owner = std::move(o); })
        .Field("balance", &Account::balance)
        .Field("id", &Account::id)
        .Field("notes", &Account::notes)
        .StaticMethod("Interest", &Account::Interest)
        .StaticField("bankName", &Account::bankName)
        .StaticProperty("Created", [] { return created; })
        .Constant("MAX", 1000)
        .Private()
        .Field("secret_", &Account::secret_)
        .Method("Peek", &Account::Peek)
        .StaticField("vault", &Account::vault);
    // Scripts see enumerators as plain integers, so Color.Green reads as 5, and a C++ parameter of
    // type Color accepts that number.
    binding::Enum<Color>(env, "Test.Color", {{"Red", 0}, {"Green", 5}});
}

class ClassTest : public bindingtest::LuaFixture {
protected:
    void SetUp() override { Account::Register(env); }
    // The hook registry is reached through a static call and is not part of the fixture, so hooks
    // set by one test are cleared before the next.
    void TearDown() override { binding::HookRegistry::ClearAll(); }
};

TEST_F(ClassTest, MembersReadAndWriteThroughTheClass) {
    // A() makes a new account, so each balance starts at 0: Twice(3) returns 3 + 6 = 9, and a
    // balance set to 3 gives 4 after Deposit(1). Deposit(1.0) shows that a float with a whole
    // value passes as an integer. Functions called on the spot let a row hold several statements
    // in one expression.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"A():Deposit(5)", "5"},
        {"A():Deposit(2, 3)", "6"},
        {"A():Deposit('rent')", "noted rent"},
        {"A():Deposit(1.0)", "1"},
        {"A.New():Twice(3)", "9"},
        {"(function() local a = A(); a.Balance = 9; return a.Balance end)()", "9"},
        {"(function() local a = A(); a.Owner = 'ann'; return a:Deposit('x') end)()", "noted x"},
        {"(function() local a = A(); a.balance = 3; return a:Deposit(1) end)()", "4"},
        {"A().id", "7"},
        {"(function() local a = A(); a:Deposit('x'); a:Deposit('y'); return #a.notes end)()", "2"},
        {"(function() local a = A(); a.notes = {'p', 'q', 'r'}; return a.notes[3] end)()", "r"},
        {"A().Paint ~= nil and A():Paint(native.Test.Color.Green)", "5"},
        {"A.Interest(100)", "105"},
        {"A.MAX", "1000"},
        {"A.bankName", "First"},
        {"native.Test.Color.Red", "0"},
        {"native.Test.Color.Green", "5"},
        {"A().nothing", "nil"},
        {"A().IsNull ~= nil and A():IsNull()", "false"},
    };
    Run("A = native.Test.Account");
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(ClassTest, StaticWritesReachTheCppSide) {
    Run("native.Test.Account.bankName = 'Second'");
    EXPECT_EQ(Account::bankName, "Second");
    Account::bankName = "Third";
    EXPECT_EQ(Eval("native.Test.Account.bankName"), "Third");
    // Earlier tests have constructed accounts too, so the check is made against the count at this
    // point and not against a fixed number.
    const int before = Account::created;
    Run("local a, b = native.Test.Account(), native.Test.Account()");
    EXPECT_EQ(Account::created, before + 2);
    EXPECT_EQ(Eval("native.Test.Account.Created"), std::to_string(before + 2));
    // The static outlives this test, and the member table above expects "First".
    Account::bankName = "First";
}

TEST_F(ClassTest, ObjectsPassedFromCppShareState) {
    Account account;
    lua_State* L = env.L();
    // The pointer is pushed without a copy, so the script changes this very object. The account is
    // a local variable, so scripts may use `acct` only while this function runs.
    binding::Push(L, &account);
    lua_setglobal(L, "acct");
    Run("acct:Deposit(10); acct.Owner = 'bo'; acct.notes = {'a'}");
    EXPECT_EQ(account.balance, 10);
    EXPECT_EQ(account.owner, "bo");
    EXPECT_EQ(account.notes, std::vector<std::string>{"a"});
}

TEST_F(ClassTest, ErrorsNameTheMember) {
    // Argument numbers leave out self, so in A():Paint('x') the text is #1, and an assigned value
    // also counts as #1. A().Paint(1) uses a dot, which puts the 1 in the place of self. Writing
    // the private secret_ gives the same message as writing a name that does not exist.
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"A():Deposit()", "Test.Account.Deposit: no overload takes the arguments ()"},
        {"A():Deposit({})", "Test.Account.Deposit: no overload takes the arguments (table)"},
        {"A():Deposit(1, 2, 3)", "Test.Account.Deposit: no overload takes the arguments (number, number, number)"},
        {"A():Paint('x')", "Test.Account.Paint: bad argument #1 (integer expected, got string)"},
        {"A():Paint(1, 2)", "Test.Account.Paint: expects 1 argument, got 2"},
        {"A().Paint(1)", "Test.Account.Paint: bad self"},
        {"A():Fail('disk full')", "Test.Account.Fail: disk full"},
        {"A().id = 3", "Test.Account.id is read-only"},
        {"local x = A().Owner", "Test.Account.Owner is write-only"},
        {"A().Balance = 'x'", "Test.Account.Balance: bad argument #1 (integer expected, got string)"},
        {"A().notes = {1}", "Test.Account.notes: bad argument #1 (string expected, got number)"},
        {"A.Interest('x')", "Test.Account.Interest: bad argument #1 (integer expected, got string)"},
        {"A.Interest()", "Test.Account.Interest: bad argument #1 (integer expected, got no value)"},
        {"A.Created = 3", "Test.Account.Created is read-only"},
        {"A().nothing = 1", "cannot set member 'nothing' of Test.Account"},
        {"A().secret_ = 1", "cannot set member 'secret_' of Test.Account"},
    };
    Run("A = native.Test.Account");
    for (const auto& c : cases) {
        std::string err = RunError(c.script);
        EXPECT_NE(err.find(c.message), std::string::npos) << c.script << "\n" << err;
        EXPECT_NE(err.find("\"test\"]:1:"), std::string::npos) << "the error points at the script line: " << err;
    }
}

TEST_F(ClassTest, PrivateMembersAppearOnlyAfterHotfix) {
    Run("A = native.Test.Account; a = A()");
    EXPECT_EQ(Eval("a.secret_"), "nil");
    EXPECT_EQ(Eval("a.Peek"), "nil");
    EXPECT_EQ(Eval("A.vault"), "nil");
    // Passing nil as the replacement is enough to open the private members. The object `a` already
    // exists and has answered nil for these names, so those earlier answers must not stick.
    Run("native.hotfix(A, 'Deposit', nil)");
    EXPECT_EQ(Eval("a.secret_"), "42");
    EXPECT_EQ(Eval("a:Peek()"), "84");
    EXPECT_EQ(Eval("A.vault"), "1000");
    // Writes go through as well: with secret_ at 5, Peek returns 10.
    Run("a.secret_ = 5; A.vault = 7");
    EXPECT_EQ(Eval("a:Peek()"), "10");
    EXPECT_EQ(Eval("A.vault"), "7");
}

// Objects look their members up through per-type caches that are filled as members are used;
// members registered later, a base linked later, and private members opened later must still
// be found, and a class that gains a property must start running its accessors.
#define CACHED_COUNTER_HOOKS(OP, CTOR) OP(Add, 0)
// Names Add, the member that the end of the test hands to native.hotfix to open Hidden.
BINDING_HOOK_TABLE(CachedCounterHooks, "Test.CachedCounter", CACHED_COUNTER_HOOKS);

struct Tally {
    int Total() const { return 100; }
};
// Counter derives from Tally in C++ from the start, but Lua offers Tally's members only once
// Base<Tally>() has been called.
struct Counter : Tally {
    int Add(int k) { return n += k; }
    int n = 0;
};

TEST_F(ClassTest, MembersAddedOrOpenedAfterUseAreFound) {
    binding::Class<Counter>(env, "Test.CachedCounter")
        .Method("Add", &Counter::Add)
        .Private()
        .Method("Hidden", [](Counter& c) { return -c.n; });
    Counter counter;
    binding::Push(env.L(), &counter);
    lua_setglobal(env.L(), "c");
    // The value of n runs through the whole test: 2 here, 2 + 2 * 5 = 12 after the new overload, 1
    // by assignment, then 2, which Hidden negates to -2.
    EXPECT_EQ(Eval("c:Add(2)"), "2");
    // These lookups must come before the registrations below: the two names found missing and the
    // built-in IsNull are the answers that have to change later.
    EXPECT_EQ(Eval("c.Hidden"), "nil");
    EXPECT_EQ(Eval("c:IsNull()"), "false");
    EXPECT_EQ(Eval("c.Total"), "nil");

    // Naming the same type and class again extends the existing registration. A method of the
    // class's own takes precedence over the built-in IsNull, which answered false above.
    binding::Class<Counter>(env, "Test.CachedCounter").Method("IsNull", [](Counter&) { return "own"; });
    EXPECT_EQ(Eval("c:IsNull()"), "own");
    // This adds an overload and does not replace Add: the call with one argument still works
    // further down.
    binding::Class<Counter>(env, "Test.CachedCounter").Method("Add", [](Counter& c, int a, int b) {
        return c.n += a * b;
    });
    EXPECT_EQ(Eval("c:Add(2, 5)"), "12");
    binding::Class<Tally>(env, "Test.Tally").Method("Total", &Tally::Total);
    // The base is linked after `c` has been used and after its Total has read as nil, so the
    // existing object must pick up the inherited method.
    binding::Class<Counter>(env, "Test.CachedCounter").Base<Tally>();
    EXPECT_EQ(Eval("c:Total()"), "100");

    // Until now the class had only methods; from here on, reading or writing `n` must reach the
    // C++ field.
    binding::Class<Counter>(env, "Test.CachedCounter").Field("n", &Counter::n);
    EXPECT_EQ(Eval("c.n"), "12");
    Run("c.n = 1");
    EXPECT_EQ(Eval("c:Add(1)"), "2");

    Run("native.hotfix(native.Test.CachedCounter, 'Add', nil)");
    EXPECT_EQ(Eval("c:Hidden()"), "-2");
}

// Plain-pointer handles are reused per object while Lua holds them; an object of another type
// at the same address (a first member) must still get a handle of its own type.
struct Wheel {
    int Size() const { return 16; }
};
struct Car {
    // As the first member of a standard-layout struct, `front` has the same address as the Car
    // that contains it.
    Wheel front;
    int Doors() const { return 4; }
};

TEST_F(ClassTest, ObjectsPushedAgainKeepTheirHandleAndTheirType) {
    binding::Class<Wheel>(env, "Test.Wheel").Method("Size", &Wheel::Size);
    binding::Class<Car>(env, "Test.Car").Method("Doors", &Car::Doors);
    Car car;
    lua_State* L = env.L();
    for (const char* name : {"car1", "car2"}) {
        binding::Push(L, &car);
        lua_setglobal(L, name);
    }
    binding::Push(L, &car.front);
    lua_setglobal(L, "wheel");
    // The test depends on this: with two different addresses, the checks below would say nothing
    // about telling types apart.
    ASSERT_EQ(static_cast<void*>(&car), static_cast<void*>(&car.front));
    // rawequal bypasses any __eq metamethod, so this shows that both globals hold one and the same
    // handle.
    EXPECT_EQ(Eval("rawequal(car1, car2)"), "true");
    EXPECT_EQ(Eval("car2:Doors()"), "4");
    EXPECT_EQ(Eval("wheel:Size()"), "16");
    // Neither handle offers the other type's method, so a lookup by address alone would fail here.
    EXPECT_EQ(Eval("wheel.Doors"), "nil");
    EXPECT_EQ(Eval("car1.Size"), "nil");
}

// Inheritance: a derived class offers its bases' members, converts where a base is expected,
// and keeps its dynamic type when pushed through a base pointer. `Both` puts Shape second so
// that its Shape part sits at an offset.
struct Shape {
    virtual ~Shape() = default;
    virtual std::string Kind() const { return "shape"; }
    // Not virtual itself, but it calls the virtual Kind, so a Both object seen as a Shape answers
    // "both plain".
    std::string Describe() const { return Kind() + " " + label; }
    std::string label = "plain";
};
struct Square : Shape {
    std::string Kind() const override { return "square"; }
    double Area() const { return side * side; }
    double side = 2;
};
struct Extra {
    virtual ~Extra() = default;
    // The array moves the Shape part of Both away from the start of the object. Its last value, 3,
    // is what Extent returns, so a pointer adjusted wrongly would show up as another result.
    long long padding[3] = {1, 2, 3};
};
struct Both : Extra, Shape {
    std::string Kind() const override { return "both"; }
    int Extent() const { return static_cast<int>(padding[2]); }
};
std::string KindOf(Shape& s) { return s.Kind(); }
double SquareArea(const Square& s) { return s.Area(); }

class InheritanceTest : public bindingtest::LuaFixture {
protected:
    void SetUp() override {
        binding::Class<Shape>(env, "Test.Shape")
            .Constructor<>()
            .Method("Describe", &Shape::Describe)
            .Field("label", &Shape::label)
            .StaticMethod("KindOf", &KindOf)
            .StaticMethod("SquareArea", &SquareArea);
        binding::Class<Square>(env, "Test.Square")
            .Base<Shape>()
            .Constructor<>()
            .Method("Area", &Square::Area)
            .Field("side", &Square::side);
        // Both has two bases and no constructor for scripts, so its objects reach Lua from C++
        // only.
        binding::Class<Both>(env, "Test.Both").Base<Extra>().Base<Shape>().Method("Extent", &Both::Extent);
        // A derived class that registers names its base already has gets members of its own;
        // they used to be written into the base's, so every Shape read "Test.Square.label".
        binding::Class<Square>(env, "Test.Square")
            .Property(
                "label", [](Square& q) { return "square:" + q.label; },
                [](Square& q, const std::string& v) { q.label = v + "!"; })
            .Method("Describe", [](const Square& q) { return std::string("a square"); });
    }
    // The parameter is a pointer to Shape whatever the object's class, so the binding has to find
    // the dynamic type when it pushes the value.
    void SetGlobal(const char* name, const std::shared_ptr<Shape>& s) {
        binding::Push(env.L(), s);
        lua_setglobal(env.L(), name);
    }
};

TEST_F(InheritanceTest, DerivedObjectsOfferAndPassAsTheirBases) {
    SetGlobal("sq", std::make_shared<Square>());
    SetGlobal("both", std::make_shared<Both>());
    // The rows share `sq` and depend on their order: the third sets side to 3, which takes the
    // area from 4.0 to 9.0 for the SquareArea row too. The Square setter stores "red!" and its
    // getter puts "square:" in front, giving "square:red!", while a plain Shape returns its label
    // unchanged.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"sq:Area()", "4.0"},
        {"sq:Describe()", "a square"},
        {"(function() sq.label = 'red'; sq.side = 3; return sq.label .. ' ' .. sq:Area() end)()", "square:red! 9.0"},
        {"native.Test.Shape.KindOf(sq)", "square"},
        {"native.Test.Shape.SquareArea(sq)", "9.0"},
        {"both:Describe()", "both plain"},
        {"both:Extent()", "3"},
        {"native.Test.Shape.KindOf(both)", "both"},
        {"native.Test.Square():Describe()", "a square"},
        {"native.Test.Shape().Area", "nil"},
        {"native.Test.Shape():Describe()", "shape plain"},
        {"native.Test.Shape().label", "plain"},
        {"(function() local s = native.Test.Shape(); s.label = 'x'; return s.label end)()", "x"},
        {"(function() local q = native.Test.Square(); q.label = 'x'; return q.label end)()", "square:x!"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    // Conversion does not go the other way: an object that is only a Shape is refused where a
    // Square is expected.
    std::string err = RunError("native.Test.Shape.SquareArea(native.Test.Shape())");
    EXPECT_NE(err.find("Test.Shape.SquareArea: bad argument #1 (Test.Square expected"), std::string::npos) << err;
}

TEST_F(InheritanceTest, SharedHandlesConvertBackToTheirBases) {
    auto both = std::make_shared<Both>();
    SetGlobal("both", both);
    lua_State* L = env.L();
    lua_getglobal(L, "both");
    auto shape = binding::Get<std::shared_ptr<Shape>>(L, -1);
    lua_pop(L, 1);
    // The static_cast moves the address past the Extra part, so equality shows that the conversion
    // back from Lua made the same adjustment.
    EXPECT_EQ(shape.get(), static_cast<Shape*>(both.get()));
    // The two counts are compared with each other, not with a fixed number, since the Lua side may
    // hold a reference of its own.
    EXPECT_EQ(shape.use_count(), both.use_count()) << "the converted pointer shares the owner";
}

// Engine objects: weak handles that keep their dynamic type and read as null once destroyed.
class Lamp : public engine::Object {
public:
    Lamp() : engine::Object("lamp") {}
    const char* TypeName() const override { return "Lamp"; }
    int Brightness() const { return brightness; }
    int brightness = 3;
};

// Engine types known to the engine's type registry: an unregistered subclass shows the members
// of its nearest registered engine base.
class Torch : public engine::Object {
    ENGINE_TYPE(Torch, engine::Object)
public:
    int Flame() const { return 9; }
};
class WallTorch : public Torch {
    ENGINE_TYPE(WallTorch, Torch)
};

TEST_F(InheritanceTest, UnregisteredEngineSubclassesShowTheirNearestRegisteredBase) {
    // WallTorch is made known to the engine's type registry only; binding::Class is used for Torch
    // alone. The parent named in ENGINE_TYPE leads from one to the other.
    engine::RegisterType<WallTorch>();
    binding::Class<Torch>(env, "Test.Torch").Method("Flame", &Torch::Flame);
    auto torch = std::make_shared<WallTorch>();
    // Pushed as an engine::Object pointer, so the static type gives no hint of Torch and the type
    // has to be found at run time.
    binding::Push(env.L(), static_cast<engine::Object*>(torch.get()));
    lua_setglobal(env.L(), "torch");
    EXPECT_EQ(Eval("torch:Flame()"), "9");
    // Lua reports the registered class that it settled on, not the object's own WallTorch.
    EXPECT_EQ(Eval("native.typeof(torch).FullName"), "Test.Torch");
}

TEST_F(InheritanceTest, EngineObjectsKeepTheirDynamicTypeAndGoNull) {
    binding::Class<engine::Object>(env, "Engine.Object").Property("name", &engine::Object::GetName);
    binding::Class<Lamp>(env, "Test.Lamp").Base<engine::Object>().Method("Brightness", &Lamp::Brightness);
    auto lamp = std::make_shared<Lamp>();
    binding::Push(env.L(), static_cast<engine::Object*>(lamp.get()));
    lua_setglobal(env.L(), "lamp");
    EXPECT_EQ(Eval("lamp:Brightness()"), "3");
    EXPECT_EQ(Eval("lamp.name"), "lamp");
    EXPECT_EQ(Eval("native.IsNull(lamp)"), "false");

    // This only marks the object; the shared_ptr still keeps its memory alive. The null answers
    // below therefore come from the mark, and the Lua handle made earlier has to notice it.
    engine::ObjectAccess::MarkDestroyed(*lamp);
    EXPECT_EQ(Eval("native.IsNull(lamp)"), "true");
    EXPECT_EQ(Eval("lamp:IsNull()"), "true");
    EXPECT_EQ(Eval("native.IsNull(nil)"), "true");
    // A method call on a destroyed object must end in an error that names the member and says why
    // self was refused, without running Brightness.
    std::string err = RunError("lamp:Brightness()");
    EXPECT_NE(err.find("Test.Lamp.Brightness: bad self"), std::string::npos) << err;
    EXPECT_NE(err.find("destroyed"), std::string::npos) << err;
}

}  // namespace
