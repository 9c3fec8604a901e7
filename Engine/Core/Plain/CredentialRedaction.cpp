#include "CredentialRedaction.h"

#include <algorithm>

namespace CredentialRedaction
{
namespace
{

// Addresses inside parameter values are filtered too, down to this depth; deeper ones are hidden.
constexpr int MaxNesting = 4;

bool IsAlpha(char C)
{
	return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

bool IsDigit(char C)
{
	return C >= '0' && C <= '9';
}

bool IsSpace(char C)
{
	return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v';
}

// Characters of a name or an address scheme.
bool IsWordChar(char C)
{
	return IsAlpha(C) || IsDigit(C) || C == '_' || C == '-' || C == '.' || C == '+';
}

char ToLower(char C)
{
	return (C >= 'A' && C <= 'Z') ? char(C - 'A' + 'a') : C;
}

int HexValue(char C)
{
	if (IsDigit(C))
	{
		return C - '0';
	}
	const char L = ToLower(C);
	return (L >= 'a' && L <= 'f') ? L - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view Text)
{
	std::string Out;
	Out.reserve(Text.size());
	for (size_t I = 0; I < Text.size(); ++I)
	{
		if (Text[I] == '%' && I + 2 < Text.size() && HexValue(Text[I + 1]) >= 0 && HexValue(Text[I + 2]) >= 0)
		{
			Out.push_back(char(HexValue(Text[I + 1]) * 16 + HexValue(Text[I + 2])));
			I += 2;
		}
		else
		{
			Out.push_back(Text[I]);
		}
	}
	return Out;
}

// A name as IsSecretName compares it: lower case, escapes decoded, without separators.
std::string Folded(std::string_view Name)
{
	std::string Out;
	for (const char C : PercentDecoded(Name))
	{
		if (C != '-' && C != '_' && C != '.' && C != ' ')
		{
			Out.push_back(ToLower(C));
		}
	}
	return Out;
}

bool IsAuthScheme(std::string_view Word)
{
	const std::string Name = Folded(Word);
	for (const char* Scheme : {"bearer", "basic", "digest", "negotiate", "token", "hoba", "mutual"})
	{
		if (Name == Scheme)
		{
			return true;
		}
	}
	return false;
}

struct FAuthority
{
	// Where the authority starts and where its user information ends (one past the "@"); both
	// npos for an address without user information.
	size_t Start = std::string_view::npos;
	size_t UserInfoEnd = std::string_view::npos;
};

FAuthority FindAuthority(std::string_view Url)
{
	FAuthority Found;
	const size_t SchemeEnd = Url.find("://");
	if (SchemeEnd != std::string_view::npos && SchemeEnd > 0 && IsAlpha(Url[0]) &&
		std::all_of(Url.begin(), Url.begin() + SchemeEnd, [](char C) { return IsWordChar(C) && C != '_'; }))
	{
		Found.Start = SchemeEnd + 3;
	}
	else if (Url.substr(0, 2) == "//")
	{
		Found.Start = 2;
	}
	else
	{
		return Found;
	}
	size_t End = Url.find_first_of("/?#", Found.Start);
	End = End == std::string_view::npos ? Url.size() : End;
	// The user information ends at the authority's last "@".
	const size_t At = End > Found.Start ? Url.substr(0, End).rfind('@') : std::string_view::npos;
	if (At != std::string_view::npos && At >= Found.Start)
	{
		Found.UserInfoEnd = At + 1;
	}
	return Found;
}

std::string TextAt(std::string_view In, int Depth);

// A parameter value whose name is not secret: kept, unless it holds an address with credentials.
std::string OpenValue(std::string_view Value, int Depth)
{
	const std::string Decoded = PercentDecoded(Value);
	if (Decoded.find("://") == std::string::npos)
	{
		return std::string(Value);
	}
	if (Depth >= MaxNesting)
	{
		return std::string(Hidden);
	}
	const std::string Filtered = TextAt(Decoded, Depth + 1);
	if (Filtered == Decoded)
	{
		return std::string(Value);
	}
	// An encoded address is not encoded again: the value goes whole.
	return Decoded.size() == Value.size() ? Filtered : std::string(Hidden);
}

std::string AddressAt(std::string_view Url, int Depth)
{
	std::string Out;
	Out.reserve(Url.size());
	const FAuthority Authority = FindAuthority(Url);
	size_t Pos = 0;
	if (Authority.UserInfoEnd != std::string_view::npos)
	{
		Out.append(Url.substr(0, Authority.Start));
		Pos = Authority.UserInfoEnd;
	}
	const size_t QueryStart = std::min(Url.find_first_of("?#;", Pos), Url.size());
	Out.append(Url.substr(Pos, QueryStart - Pos));
	// Path parameters, query and fragment: parameters separated by "&", ";" or a further "?" (the
	// engine's travel addresses separate their options so).
	Pos = QueryStart;
	while (Pos < Url.size())
	{
		const char C = Url[Pos];
		if (C == '?' || C == '#' || C == '&' || C == ';')
		{
			Out.push_back(C);
			++Pos;
			continue;
		}
		const size_t End = std::min(Url.find_first_of("&;#?", Pos), Url.size());
		const std::string_view Parameter = Url.substr(Pos, End - Pos);
		const size_t Equals = Parameter.find('=');
		if (Equals == std::string_view::npos)
		{
			Out.append(Parameter);
		}
		else
		{
			Out.append(Parameter.substr(0, Equals + 1));
			const std::string_view Value = Parameter.substr(Equals + 1);
			if (!Value.empty())
			{
				Out.append(IsSecretName(Parameter.substr(0, Equals)) ? std::string(Hidden) : OpenValue(Value, Depth));
			}
		}
		Pos = End;
	}
	return Out;
}

bool EndsAddress(char C)
{
	return IsSpace(C) || static_cast<unsigned char>(C) < 0x20 || C == '"' || C == '\'' || C == '<' || C == '>' || C == '`';
}

bool EndsValue(char C)
{
	return IsSpace(C) || C == ',' || C == '&' || C == ';' || C == '}' || C == ']' || C == '<' || C == '>' || C == '"' || C == '\'';
}

// One past the closing quote of the quoted text at Start (backslash escapes skipped), or the end.
size_t QuotedEnd(std::string_view In, size_t Start)
{
	const char Quote = In[Start];
	size_t Pos = Start + 1;
	while (Pos < In.size() && In[Pos] != Quote)
	{
		Pos += In[Pos] == '\\' ? 2 : 1;
	}
	return std::min(Pos + 1, In.size());
}

// One past the bracket that closes the one at Start (quoted text skipped), or the end.
size_t BracketedEnd(std::string_view In, size_t Start)
{
	size_t Open = 0;
	size_t Pos = Start;
	while (Pos < In.size())
	{
		const char C = In[Pos];
		if (C == '"' || C == '\'')
		{
			Pos = QuotedEnd(In, Pos);
			continue;
		}
		if (C == '{' || C == '[')
		{
			++Open;
		}
		else if ((C == '}' || C == ']') && --Open == 0)
		{
			return Pos + 1;
		}
		++Pos;
	}
	return In.size();
}

size_t SkipSpaces(std::string_view In, size_t Pos)
{
	while (Pos < In.size() && (In[Pos] == ' ' || In[Pos] == '\t'))
	{
		++Pos;
	}
	return Pos;
}

// The end of the unquoted value at Start; a value that is an authorisation scheme takes the
// credential after it as well.
size_t PlainValueEnd(std::string_view In, size_t Start)
{
	size_t End = Start;
	while (End < In.size() && !EndsValue(In[End]))
	{
		++End;
	}
	const size_t Next = SkipSpaces(In, End);
	if (End > Start && Next > End && Next < In.size() && !EndsValue(In[Next]) && IsAuthScheme(In.substr(Start, End - Start)))
	{
		End = Next;
		while (End < In.size() && !EndsValue(In[End]))
		{
			++End;
		}
	}
	return End;
}

// At Pos, after a secret name: the position of its value, or npos when no "=" or ":" follows.
size_t ValueStart(std::string_view In, size_t Pos)
{
	if (Pos < In.size() && (In[Pos] == '"' || In[Pos] == '\''))
	{
		++Pos;
	}
	const size_t Separator = SkipSpaces(In, Pos);
	if (Separator >= In.size() || (In[Separator] != '=' && In[Separator] != ':'))
	{
		return std::string_view::npos;
	}
	// "::" is a scope, not a separator.
	if (In[Separator] == ':' && Separator + 1 < In.size() && In[Separator + 1] == ':')
	{
		return std::string_view::npos;
	}
	// "name: value" and "name = value" have their value after the spaces; "name= next" is empty
	// (a command line's next option follows).
	const bool bSpacedValue = In[Separator] == ':' || Separator > Pos;
	return bSpacedValue ? SkipSpaces(In, Separator + 1) : Separator + 1;
}

// One past the address whose scheme ends at Start.
size_t AddressEnd(std::string_view In, size_t Start)
{
	size_t End = Start;
	while (End < In.size() && !EndsAddress(In[End]))
	{
		++End;
	}
	return End;
}

std::string Unescaped(std::string_view Text)
{
	std::string Out;
	for (size_t I = 0; I < Text.size(); ++I)
	{
		if (Text[I] == '\\' && I + 1 < Text.size() && Text[I + 1] == '/')
		{
			continue;
		}
		Out.push_back(Text[I]);
	}
	return Out;
}

std::string EscapedSlashes(std::string_view Text)
{
	std::string Out;
	for (const char C : Text)
	{
		if (C == '/')
		{
			Out.push_back('\\');
		}
		Out.push_back(C);
	}
	return Out;
}

std::string TextAt(std::string_view In, int Depth)
{
	std::string Out;
	Out.reserve(In.size());
	size_t Pos = 0;
	while (Pos < In.size())
	{
		const bool bWordStart = IsWordChar(In[Pos]) && (Pos == 0 || !IsWordChar(In[Pos - 1]));
		if (!bWordStart)
		{
			Out.push_back(In[Pos++]);
			continue;
		}
		size_t WordEnd = Pos;
		while (WordEnd < In.size() && IsWordChar(In[WordEnd]))
		{
			++WordEnd;
		}
		const std::string_view Word = In.substr(Pos, WordEnd - Pos);
		const std::string_view After = In.substr(WordEnd);
		if (After.substr(0, 3) == "://" || After.substr(0, 5) == ":\\/\\/")
		{
			const size_t End = AddressEnd(In, WordEnd);
			const std::string_view Url = In.substr(Pos, End - Pos);
			Out.append(After[1] == '/' ? AddressAt(Url, Depth) : EscapedSlashes(AddressAt(Unescaped(Url), Depth)));
			Pos = End;
			continue;
		}
		const size_t Value = IsSecretName(Word) ? ValueStart(In, WordEnd) : std::string_view::npos;
		if (Value != std::string_view::npos && Value < In.size())
		{
			const char First = In[Value];
			Out.append(In.substr(Pos, Value - Pos));
			if (First == '"' || First == '\'')
			{
				Pos = QuotedEnd(In, Value);
				Out.push_back(First);
				Out.append(Hidden);
				if (Pos > Value + 1 && In[Pos - 1] == First)
				{
					Out.push_back(First);
				}
			}
			else if (First == '{' || First == '[')
			{
				Out.append(Hidden);
				Pos = BracketedEnd(In, Value);
			}
			else
			{
				const size_t End = PlainValueEnd(In, Value);
				if (End > Value)
				{
					Out.append(Hidden);
				}
				Pos = End;
			}
			continue;
		}
		// "Bearer <credential>" and "Basic <credential>" wherever they stand.
		const std::string Folding = Folded(Word);
		const size_t Credential = SkipSpaces(In, WordEnd);
		if ((Folding == "bearer" || Folding == "basic") && Credential > WordEnd && Credential < In.size() && !EndsValue(In[Credential]))
		{
			Out.append(In.substr(Pos, Credential - Pos));
			Out.append(Hidden);
			Pos = Credential;
			while (Pos < In.size() && !EndsValue(In[Pos]))
			{
				++Pos;
			}
			continue;
		}
		Out.append(Word);
		Pos = WordEnd;
	}
	return Out;
}

void ReplaceAll(std::string& Text, const std::string& Secret)
{
	size_t Pos = 0;
	while ((Pos = Text.find(Secret, Pos)) != std::string::npos)
	{
		Text.replace(Pos, Secret.size(), Hidden);
		Pos += Hidden.size();
	}
}

} // namespace

bool IsSecretName(std::string_view Name)
{
	const std::string Key = Folded(Name);
	for (const char* Whole : {"sig", "pass", "code", "sid", "jwt"})
	{
		if (Key == Whole)
		{
			return true;
		}
	}
	for (const char* Part : {"password", "passwd", "pwd", "secret", "token", "key", "signature", "credential", "auth", "session", "cookie"})
	{
		if (Key.find(Part) != std::string::npos)
		{
			return true;
		}
	}
	return false;
}

std::string Address(std::string_view Url)
{
	return AddressAt(Url, 0);
}

std::string Text(std::string_view In, const std::vector<std::string>& Known)
{
	if (Known.empty())
	{
		return TextAt(In, 0);
	}
	std::vector<std::string> Secrets;
	for (const std::string& Secret : Known)
	{
		Secrets.push_back(Secret);
		Secrets.push_back(PercentDecoded(Secret));
	}
	// Longer texts first, so that a secret inside another is not left half replaced.
	std::sort(Secrets.begin(), Secrets.end(), [](const std::string& A, const std::string& B) { return A.size() > B.size(); });
	std::string Result(In);
	for (const std::string& Secret : Secrets)
	{
		if (!Secret.empty() && Secret != Hidden)
		{
			ReplaceAll(Result, Secret);
		}
	}
	return TextAt(Result, 0);
}

std::vector<std::string> SecretsOf(std::string_view Url)
{
	std::vector<std::string> Found;
	auto Add = [&Found](std::string_view Secret) {
		if (!Secret.empty())
		{
			Found.emplace_back(Secret);
			if (PercentDecoded(Secret) != Secret)
			{
				Found.push_back(PercentDecoded(Secret));
			}
		}
	};
	const FAuthority Authority = FindAuthority(Url);
	if (Authority.UserInfoEnd != std::string_view::npos)
	{
		const std::string_view UserInfo = Url.substr(Authority.Start, Authority.UserInfoEnd - 1 - Authority.Start);
		const size_t Colon = UserInfo.find(':');
		Add(UserInfo.substr(0, Colon));
		if (Colon != std::string_view::npos)
		{
			Add(UserInfo.substr(Colon + 1));
		}
	}
	size_t Pos = Url.find_first_of("?#;");
	while (Pos != std::string_view::npos && Pos < Url.size())
	{
		const size_t Start = Pos + 1;
		const size_t End = std::min(Url.find_first_of("&;#?", Start), Url.size());
		const std::string_view Parameter = Url.substr(Start, End - Start);
		const size_t Equals = Parameter.find('=');
		if (Equals != std::string_view::npos && IsSecretName(Parameter.substr(0, Equals)))
		{
			Add(Parameter.substr(Equals + 1));
		}
		Pos = End;
	}
	return Found;
}

} // namespace CredentialRedaction
