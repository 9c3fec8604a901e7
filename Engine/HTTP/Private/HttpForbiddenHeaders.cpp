/*
 * Decides whether a request header or method is refused, ignoring case throughout. A header is
 * checked against whole names, then prefixes, and its value matters only when the name is a method
 * override. Each method listed in that value goes through the same method test that callers can
 * use directly.
 */
#include "HttpForbiddenHeaders.h"

namespace
{
	const TCHAR* const ForbiddenNames[] = {TEXT("Accept-Charset"), TEXT("Accept-Encoding"), TEXT("Access-Control-Request-Headers"),
		TEXT("Access-Control-Request-Method"), TEXT("Connection"), TEXT("Content-Length"), TEXT("Cookie"), TEXT("Cookie2"), TEXT("Date"), TEXT("DNT"),
		TEXT("Expect"), TEXT("Host"), TEXT("Keep-Alive"), TEXT("Origin"), TEXT("Referer"), TEXT("Set-Cookie"), TEXT("TE"), TEXT("Trailer"),
		TEXT("Transfer-Encoding"), TEXT("Upgrade"), TEXT("Via")};
	// The trailing hyphen is part of the match: "Sec-Foo" is refused, "Second" is not.
	const TCHAR* const ForbiddenPrefixes[] = {TEXT("Proxy-"), TEXT("Sec-")};
	const TCHAR* const MethodOverrides[] = {TEXT("X-HTTP-Method"), TEXT("X-HTTP-Method-Override"), TEXT("X-Method-Override")};

	template <size_t Count>
	bool IsOneOf(const FString& Name, const TCHAR* const (&Names)[Count])
	{
		for (const TCHAR* Each : Names)
		{
			if (Name.Equals(Each, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	}

	bool IsHttpWhitespace(TCHAR C) { return C == ' ' || C == '\t'; }

	// Whether one of the comma-separated methods of an override names a forbidden one; each is
	// taken with its blanks, and any quotes around it, cut off (a server may unquote it).
	bool NamesForbiddenMethod(const FString& Value)
	{
		int32 Start = 0;
		// With <=, an empty value or one ending in a comma still gives a last, empty piece, which
		// matches no method.
		while (Start <= Value.Len())
		{
			int32 End = Start;
			while (End < Value.Len() && Value[End] != ',')
			{
				++End;
			}
			int32 First = Start;
			int32 Last = End;
			// For `GET, "trace" ` the second piece is trimmed to `trace`, so it is refused; a
			// piece of nothing but blanks and quotes ends empty, as First stops at Last.
			while (First < Last && (IsHttpWhitespace(Value[First]) || Value[First] == '"'))
			{
				++First;
			}
			while (Last > First && (IsHttpWhitespace(Value[Last - 1]) || Value[Last - 1] == '"'))
			{
				--Last;
			}
			if (HttpForbidden::IsForbiddenMethod(Value.Mid(First, Last - First)))
			{
				return true;
			}
			Start = End + 1;
		}
		return false;
	}
}

bool HttpForbidden::IsForbiddenRequestHeader(const FString& Name, const FString& Value)
{
	if (IsOneOf(Name, ForbiddenNames))
	{
		return true;
	}
	for (const TCHAR* Prefix : ForbiddenPrefixes)
	{
		if (Name.StartsWith(Prefix, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	// So X-HTTP-Method with "PUT" passes, while "PUT, TRACE" is refused.
	return IsOneOf(Name, MethodOverrides) && NamesForbiddenMethod(Value);
}

bool HttpForbidden::IsForbiddenMethod(const FString& Method)
{
	return Method.Equals(TEXT("CONNECT"), ESearchCase::IgnoreCase) || Method.Equals(TEXT("TRACE"), ESearchCase::IgnoreCase)
		|| Method.Equals(TEXT("TRACK"), ESearchCase::IgnoreCase);
}
