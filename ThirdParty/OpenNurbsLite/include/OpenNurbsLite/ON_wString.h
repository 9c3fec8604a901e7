#pragma once

// Wide-character string as the binary archive moves it: one wchar_t (a Unicode code point on
// this platform) per character.

#include <string>

class ON_wString
{
public:
	ON_wString() = default;
	ON_wString(const wchar_t* text);
	ON_wString(std::wstring text);

	int Length() const;
	bool IsEmpty() const;
	const wchar_t* Array() const;
	operator const wchar_t*() const;
	const std::wstring& Str() const;
	void Empty();

	bool operator==(const ON_wString& other) const;
	bool operator!=(const ON_wString& other) const;

private:
	std::wstring m_s;
};
