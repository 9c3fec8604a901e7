#include "OpenNurbsLite/ON_wString.h"

#include <utility>

ON_wString::ON_wString(const wchar_t* text)
	: m_s(text != nullptr ? text : L"")
{
}

ON_wString::ON_wString(std::wstring text)
	: m_s(std::move(text))
{
}

int ON_wString::Length() const
{
	return static_cast<int>(m_s.size());
}

bool ON_wString::IsEmpty() const
{
	return m_s.empty();
}

const wchar_t* ON_wString::Array() const
{
	return m_s.c_str();
}

ON_wString::operator const wchar_t*() const
{
	return m_s.c_str();
}

const std::wstring& ON_wString::Str() const
{
	return m_s;
}

void ON_wString::Empty()
{
	m_s.clear();
}

bool ON_wString::operator==(const ON_wString& other) const
{
	return m_s == other.m_s;
}

bool ON_wString::operator!=(const ON_wString& other) const
{
	return m_s != other.m_s;
}
