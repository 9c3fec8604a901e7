/*
 * Wraps the expression engine in the classes the scene code uses, converting FString to UTF-8 and
 * adding the scene's own functions to the symbol table. An expression gets its tables through
 * register_symbol_table before CVornicParser::compile, since names are resolved during the
 * compile.
 */
#include "EventsSystems/Expressions/VornicExprTkAdapter.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace Vornic
{
namespace
{
	std::string ToUtf8(const FString& Text)
	{
		const FTCHARToUTF8 Utf8(*Text, Text.Len());
		return std::string(Utf8.Get(), static_cast<size_t>(Utf8.Length()));
	}
}

void CVornicExpression::register_symbol_table(CVornicSymbolTable& Table)
{
	Expression.RegisterSymbolTable(Table.Engine());
}

bool CVornicExpression::ExtractVariables(const std::string& Text, CVornicSymbolTable& Table, std::set<std::string>& OutNames)
{
	std::vector<std::string> Names;
	if (!ExprEngine::CollectVariables(Text, &Table.Engine(), Names))
	{
		return false;
	}
	OutNames.insert(Names.begin(), Names.end());
	return true;
}

// Replaces whole symbol tokens by exact spelling: with a mapped to x, "a + ab + 'a'" becomes "x +
// ab + 'a'". A text that cannot be tokenized comes back unchanged.
std::string CVornicExpression::ReplaceNames(const std::string& Text, const std::map<std::string, std::string>& Names)
{
	std::vector<ExprEngine::FToken> Tokens;
	if (!ExprEngine::Tokenize(Text, Tokens))
	{
		return Text;
	}
	std::string Result;
	Result.reserve(Text.size());
	size_t Copied = 0;
	for (const ExprEngine::FToken& Token : Tokens)
	{
		if (Token.Kind != ExprEngine::FToken::EKind::Symbol)
		{
			continue;
		}
		const auto Found = Names.find(Token.Text);
		if (Found == Names.end())
		{
			continue;
		}
		// Copied marks the end of the source already taken over, so blanks and comments between
		// tokens survive.
		Result.append(Text, Copied, Token.Begin - Copied);
		Result.append(Found->second);
		Copied = Token.End;
	}
	Result.append(Text, Copied, std::string::npos);
	return Result;
}

bool CVornicParser::compile(const std::string& Text, CVornicExpression& Expression)
{
	return Parser.Compile(Text, Expression.Engine());
}

CVornicSymbolTable::CVornicSymbolTable()
{
	Table.AddConstants();
	// The functions capture this, so the object has to stay at its address while the table is in
	// use.
	Table.AddFunction("rand", 0, [this](const double*) { return Rand(); });
	Table.AddStringFunction("GetDeviceCategory", [this] { return PlatformText(DeviceCategory); });
	Table.AddStringFunction("InCollaboration", [this] { return PlatformText(InCollaborationText); });
	Table.AddStringFunction("GetLanguage", [this] { return PlatformText(LanguageTag); });
	Table.AddStringFunction("GetActiveMode", [this] { return PlatformText(ActiveMode); });
	Table.AddFunction("IsNearlyEqual", 2, [](const double* Args) { return std::fabs(Args[0] - Args[1]) <= 1e-8 ? 1.0 : 0.0; });
}

const std::string& CVornicSymbolTable::PlatformText(const std::string& Text) const
{
	// The hook runs before the referenced text is read, so a member it refreshes is returned with
	// its new content.
	if (PreAccessPlatformData)
	{
		PreAccessPlatformData();
	}
	return Text;
}

void CVornicSymbolTable::SetDeviceCategory(const FString& Text)
{
	DeviceCategory = ToUtf8(Text);
}

void CVornicSymbolTable::SetLanguageTag(const FString& Text)
{
	LanguageTag = ToUtf8(Text);
}

void CVornicSymbolTable::SetActiveMode(const FString& Text)
{
	ActiveMode = ToUtf8(Text);
}

void CVornicSymbolTable::SetInCollaboration(bool bInCollaboration)
{
	InCollaborationText = bInCollaboration ? "true" : "false";
}

double CVornicSymbolTable::Rand() const
{
	// A set source replaces the generator, which makes draws repeatable; otherwise each call seeds
	// a new one.
	if (RandomSource)
	{
		return RandomSource();
	}
	std::random_device Device("/dev/urandom");
	std::mt19937 Generator(Device());
	const uint64_t Low = Generator();
	const uint64_t High = Generator();
	// The 64-bit fraction, kept to the 53 bits a double holds so that the draw stays below 1.
	const uint64_t Fraction = (High << 32) | Low;
	return static_cast<double>(Fraction >> 11) * 0x1p-53;
}
}
