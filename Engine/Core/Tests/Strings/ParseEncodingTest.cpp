// FParse, FCommandLine, FBase64 and URL encoding.
#include "GenericPlatform/GenericPlatformHttp.h"
#include "Misc/Base64.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	std::string Narrow(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }
}

TEST(Parse, ValueTable)
{
	struct FCase
	{
		const TCHAR* Stream;
		const TCHAR* Match;
		bool bStopOnSeparator;
		bool bFound;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{TEXT("-Map=Level1 -Port=7777"), TEXT("Map="), true, true, TEXT("Level1")},
		{TEXT("-map=Level1"), TEXT("MAP="), true, true, TEXT("Level1")},
		{TEXT("key=\"a b c\" other=1"), TEXT("key="), true, true, TEXT("a b c")},
		{TEXT("key=\"unterminated value"), TEXT("key="), true, true, TEXT("unterminated value")},
		{TEXT("List=a,b,c"), TEXT("List="), true, true, TEXT("a")},
		{TEXT("List=a,b,c"), TEXT("List="), false, true, TEXT("a,b,c")},
		{TEXT("Fn(Arg=5)"), TEXT("Arg="), true, true, TEXT("5")},
		{TEXT("Name=   spaced"), TEXT("Name="), true, true, TEXT("spaced")},
		{TEXT("Empty= next"), TEXT("Empty="), true, true, TEXT("next")},
		{TEXT("Empty=\"\" next"), TEXT("Empty="), true, true, TEXT("")},
		{TEXT("MyKey=1 Key=2"), TEXT("Key="), true, true, TEXT("2")},  // must start a word
		{TEXT("Say=\"Key=inside\" Key=outside"), TEXT("Key="), true, true, TEXT("outside")},
		{TEXT("-Other=1"), TEXT("Missing="), true, false, TEXT("")},
	};
	for (const FCase& C : Cases)
	{
		FString Value(TEXT("untouched"));
		const bool bFound = FParse::Value(C.Stream, C.Match, Value, C.bStopOnSeparator);
		EXPECT_EQ(bFound, C.bFound) << Narrow(C.Stream);
		if (C.bFound)
		{
			EXPECT_TRUE(Value.Equals(C.Expected)) << Narrow(C.Stream) << " -> " << Narrow(Value);
		}
		else
		{
			EXPECT_TRUE(Value.Equals(TEXT("untouched")));
		}
	}
	TCHAR Small[4];
	EXPECT_TRUE(FParse::Value(TEXT("K=abcdef"), TEXT("K="), Small, 4));
	EXPECT_TRUE(FString(Small).Equals(TEXT("abc")));
}

TEST(Parse, TypedValues)
{
	const TCHAR* Cmd = TEXT("-ResX=1920 -Scale=0.75 -Zero=0 -Neg=-5 -Big=5000000000 -Name=Actor_2 -Bad=x -On=true -Off=0");
	int32 I = 0;
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("ResX="), I));
	EXPECT_EQ(I, 1920);
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("Zero="), I));
	EXPECT_EQ(I, 0);
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("Neg="), I));
	EXPECT_EQ(I, -5);
	EXPECT_FALSE(FParse::Value(Cmd, TEXT("Bad="), I));
	EXPECT_FALSE(FParse::Value(Cmd, TEXT("Absent="), I));
	uint32 U = 0;
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("ResX="), U));
	EXPECT_EQ(U, 1920u);
	int64 I64 = 0;
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("Big="), I64));
	EXPECT_EQ(I64, 5000000000LL);
	float F = 0;
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("Scale="), F));
	EXPECT_FLOAT_EQ(F, 0.75f);
	double D = 0;
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("Scale="), D));
	EXPECT_DOUBLE_EQ(D, 0.75);
	FName Name;
	EXPECT_TRUE(FParse::Value(Cmd, TEXT("Name="), Name));
	EXPECT_EQ(Name, FName(TEXT("Actor"), 3));
	bool bOn = false;
	EXPECT_TRUE(FParse::Bool(Cmd, TEXT("On="), bOn));
	EXPECT_TRUE(bOn);
	EXPECT_TRUE(FParse::Bool(Cmd, TEXT("Off="), bOn));
	EXPECT_FALSE(bOn);
	EXPECT_FALSE(FParse::Bool(Cmd, TEXT("Nope="), bOn));
}

TEST(Parse, ParamNeedsWholeSwitch)
{
	const TCHAR* Cmd = TEXT("Game -NoSound /windowed -log=file.txt -multi-word");
	EXPECT_TRUE(FParse::Param(Cmd, TEXT("nosound")));
	EXPECT_TRUE(FParse::Param(Cmd, TEXT("Windowed")));
	EXPECT_FALSE(FParse::Param(Cmd, TEXT("NoSou")));
	EXPECT_FALSE(FParse::Param(Cmd, TEXT("Game")));
	EXPECT_FALSE(FParse::Param(Cmd, TEXT("log")));
	EXPECT_FALSE(FParse::Param(Cmd, TEXT("word")));
	EXPECT_TRUE(FParse::Param(Cmd, TEXT("multi-word")));
	EXPECT_TRUE(FParse::Param(TEXT("-first"), TEXT("first")));
	EXPECT_FALSE(FParse::Param(TEXT(""), TEXT("first")));
}

TEST(Parse, TokensLinesAndCommands)
{
	const TCHAR* Str = TEXT("  one \"two words\" \"esc \\\" quote\" last");
	EXPECT_TRUE(FParse::Token(Str, false).Equals(TEXT("one")));
	FString Arg;
	EXPECT_TRUE(FParse::Token(Str, Arg, false));
	EXPECT_TRUE(Arg.Equals(TEXT("two words")));
	EXPECT_TRUE(FParse::Token(Str, Arg, true));
	EXPECT_TRUE(Arg.Equals(TEXT("esc \" quote")));
	EXPECT_TRUE(FParse::Token(Str, Arg, false));
	EXPECT_TRUE(Arg.Equals(TEXT("last")));
	EXPECT_FALSE(FParse::Token(Str, Arg, false));

	const TCHAR* Text = TEXT("first line // comment\r\nsecond|third\n\"quoted // not comment\"");
	FString Line;
	EXPECT_TRUE(FParse::Line(&Text, Line));
	EXPECT_TRUE(Line.Equals(TEXT("first line "))) << Narrow(Line);
	EXPECT_TRUE(FParse::Line(&Text, Line));
	EXPECT_TRUE(Line.Equals(TEXT("second")));
	EXPECT_TRUE(FParse::Line(&Text, Line));
	EXPECT_TRUE(Line.Equals(TEXT("third")));
	EXPECT_TRUE(FParse::Line(&Text, Line));
	EXPECT_TRUE(Line.Equals(TEXT("\"quoted // not comment\"")));
	EXPECT_FALSE(FParse::Line(&Text, Line));
	const TCHAR* Exact = TEXT("a|b // c");
	EXPECT_TRUE(FParse::Line(&Exact, Line, true));
	EXPECT_TRUE(Line.Equals(TEXT("a|b // c")));

	const TCHAR* Command = TEXT("  stat fps");
	EXPECT_FALSE(FParse::Command(&Command, TEXT("st")));
	EXPECT_TRUE(FParse::Command(&Command, TEXT("STAT")));
	EXPECT_TRUE(FString(Command).Equals(TEXT("fps")));

	FString Quoted;
	int32 Read = 0;
	EXPECT_TRUE(FParse::QuotedString(TEXT("\"a\\\"b\\n\" rest"), Quoted, &Read));
	EXPECT_TRUE(Quoted.Equals(TEXT("a\"b\n")));
	EXPECT_EQ(Read, 8);
	EXPECT_FALSE(FParse::QuotedString(TEXT("\"open"), Quoted));
	EXPECT_EQ(FParse::HexNumber(TEXT("0x1F")), 31u);
	EXPECT_EQ(FParse::HexNumber(TEXT("ff")), 255u);
}

TEST(CommandLine, SecretsAreMaskedForLogging)
{
	struct FCase
	{
		const TCHAR* Line;
		const TCHAR* Logged;
	};
	const FCase Cases[] = {
		{TEXT("-key_login=abc123 -Desktop"), TEXT("-key_login=*** -Desktop")},
		{TEXT("-ApiKey=\"a b c\" -x=1"), TEXT("-ApiKey=\"***\" -x=1")},
		{TEXT("vornic://open?guid=7&token=zz9&mode=vr"), TEXT("vornic://open?guid=7&token=***&mode=vr")},
		{TEXT("-password= -map=/Game/Maps/A"), TEXT("-password= -map=/Game/Maps/A")},
		{TEXT("-ExecCmds=\"quit\" -abslog=/tmp/x.log"), TEXT("-ExecCmds=\"quit\" -abslog=/tmp/x.log")},
		{TEXT("-SessionId='unterminated"), TEXT("-SessionId='***")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FCommandLine::FilterForLogging(Case.Line), FString(Case.Logged)) << TCHAR_TO_UTF8(Case.Line);
	}
}

TEST(CommandLine, SetAppendAndOriginal)
{
	FCommandLine::Reset();
	EXPECT_FALSE(FCommandLine::IsInitialized());
	FCommandLine::Set(TEXT("-Map=Start -log"));
	const TCHAR* First = FCommandLine::Get();
	FCommandLine::Append(TEXT(" -extra"));
	EXPECT_TRUE(FString(FCommandLine::Get()).Equals(TEXT("-Map=Start -log -extra")));
	EXPECT_TRUE(FString(FCommandLine::GetOriginal()).Equals(TEXT("-Map=Start -log")));
	EXPECT_TRUE(FString(First).Equals(TEXT("-Map=Start -log"))); // earlier pointers stay valid
	EXPECT_TRUE(FParse::Param(FCommandLine::Get(), TEXT("extra")));
	FCommandLine::Set(TEXT("-second"));
	EXPECT_TRUE(FString(FCommandLine::GetOriginal()).Equals(TEXT("-Map=Start -log")));
	// A line is cut at 16,384 characters, set or grown (it is read before any setting is).
	FCommandLine::Set(*FString::ChrN(20000, TEXT('a')));
	EXPECT_EQ(FCString::Strlen(FCommandLine::Get()), 16384);
	FCommandLine::Set(*FString::ChrN(16000, TEXT('b')));
	FCommandLine::Append(*FString::ChrN(1000, TEXT('c')));
	EXPECT_EQ(FCString::Strlen(FCommandLine::Get()), 16384);
	EXPECT_EQ(FCommandLine::Get()[16383], TEXT('c'));

	char Program[] = "prog";
	char Plain[] = "-log";
	char WithSpace[] = "-Path=/tmp/my dir";
	char Loose[] = "two words";
	char* ArgV[] = {Program, Plain, WithSpace, Loose};
	const FString Built = FCommandLine::BuildFromArgV(nullptr, 4, ArgV, TEXT("-tail"));
	EXPECT_TRUE(Built.Equals(TEXT("-log -Path=\"/tmp/my dir\" \"two words\" -tail"))) << Narrow(Built);
	FString Path;
	EXPECT_TRUE(FParse::Value(*Built, TEXT("Path="), Path));
	EXPECT_TRUE(Path.Equals(TEXT("/tmp/my dir")));
	FCommandLine::Reset();
}

TEST(Base64, EncodeDecodeTable)
{
	struct FCase
	{
		const char* Plain;
		const TCHAR* Standard;
	};
	const FCase Cases[] = {
		{"", TEXT("")},
		{"f", TEXT("Zg==")},
		{"fo", TEXT("Zm8=")},
		{"foo", TEXT("Zm9v")},
		{"foob", TEXT("Zm9vYg==")},
		{"fooba", TEXT("Zm9vYmE=")},
		{"foobar", TEXT("Zm9vYmFy")},
	};
	for (const FCase& C : Cases)
	{
		const FString Plain(C.Plain);
		EXPECT_TRUE(FBase64::Encode(Plain).Equals(C.Standard)) << C.Plain;
		FString Decoded;
		EXPECT_TRUE(FBase64::Decode(C.Standard, Decoded)) << C.Plain;
		EXPECT_TRUE(Decoded.Equals(Plain));
	}

	const uint8 Bytes[] = {0xFB, 0xFF, 0xBF, 0x00, 0x3E};
	const TArray<uint8> Array(Bytes, 5);
	EXPECT_TRUE(FBase64::Encode(Array).Equals(TEXT("+/+/AD4=")));
	EXPECT_TRUE(FBase64::Encode(Array, EBase64Mode::UrlSafe).Equals(TEXT("-_-_AD4=")));
	TArray<uint8> Out;
	ASSERT_TRUE(FBase64::Decode(TEXT("-_-_AD4"), Out, EBase64Mode::UrlSafe)); // padding optional
	EXPECT_EQ(Out, Array);
	ASSERT_TRUE(FBase64::Decode(TEXT("+/+/AD4="), Out));
	EXPECT_EQ(Out, Array);

	const TCHAR* Invalid[] = {TEXT("Zm9v!"), TEXT("Z"), TEXT("Zm9=v"), TEXT("Zg="), TEXT("Zm 9v"), TEXT("-_-_")};
	for (const TCHAR* Text : Invalid)
	{
		TArray<uint8> Untouched;
		Untouched.Add(7);
		EXPECT_FALSE(FBase64::Decode(Text, Untouched)) << Narrow(Text);
		EXPECT_EQ(Untouched.Num(), 1);
	}
	// Non-ASCII text goes through UTF-8.
	FString RoundTrip;
	EXPECT_TRUE(FBase64::Encode(FString(TEXT("grüße"))).Equals(TEXT("Z3LDvMOfZQ==")));
	EXPECT_TRUE(FBase64::Decode(TEXT("Z3LDvMOfZQ=="), RoundTrip));
	EXPECT_TRUE(RoundTrip.Equals(TEXT("grüße")));
	EXPECT_EQ(FBase64::GetDecodedDataSize(TEXT("Zm9vYg==")), 4u);
	EXPECT_EQ(FBase64::GetEncodedDataSize(4), 8u);
}

TEST(UrlEncoding, EncodeDecodeTable)
{
	struct FCase
	{
		const TCHAR* Plain;
		const TCHAR* Encoded;
	};
	const FCase Cases[] = {
		{TEXT("abcXYZ019-._~"), TEXT("abcXYZ019-._~")},
		{TEXT("a b"), TEXT("a%20b")},
		{TEXT("a+b=c&d/e?f#g"), TEXT("a%2Bb%3Dc%26d%2Fe%3Ff%23g")},
		{TEXT("100%"), TEXT("100%25")},
		{TEXT("é"), TEXT("%C3%A9")},
		{TEXT("€"), TEXT("%E2%82%AC")},
		{u"\U0001F600", TEXT("%F0%9F%98%80")},
		{TEXT(""), TEXT("")},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_TRUE(FPlatformHttp::UrlEncode(C.Plain).Equals(C.Encoded)) << Narrow(C.Plain);
		EXPECT_TRUE(FPlatformHttp::UrlDecode(C.Encoded).Equals(C.Plain)) << Narrow(C.Encoded);
	}
	EXPECT_TRUE(FPlatformHttp::UrlDecode(TEXT("a+b%2x%")).Equals(TEXT("a b%2x%")));
	EXPECT_TRUE(FPlatformHttp::UrlDecode(TEXT("%c3%a9")).Equals(TEXT("é")));
	EXPECT_TRUE(FPlatformHttp::UrlDecode(TEXT("%FF")).Equals(FString(u"\uFFFD")));

	EXPECT_TRUE(FPlatformHttp::GetUrlDomain(TEXT("https://user@example.com:8443/path?q=1")).Equals(TEXT("example.com")));
	EXPECT_TRUE(FPlatformHttp::GetUrlDomain(TEXT("example.org/x")).Equals(TEXT("example.org")));
	FString Value;
	EXPECT_TRUE(FPlatformHttp::GetUrlParameter(TEXT("http://h/p?a=1&name=J%20D#frag"), TEXT("name"), Value));
	EXPECT_TRUE(Value.Equals(TEXT("J D")));
	EXPECT_FALSE(FPlatformHttp::GetUrlParameter(TEXT("http://h/p?a=1"), TEXT("b"), Value));
	EXPECT_TRUE(FPlatformHttp::HtmlEncode(TEXT("<a href=\"x\">&'")).Equals(TEXT("&lt;a href=&quot;x&quot;&gt;&amp;&#39;")));
}
