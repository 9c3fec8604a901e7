/*
 * Carries a numeric code and an optional message as one copyable value. The message lives behind a
 * unique pointer, so copies duplicate the string and share nothing.
 */
#include "VornicErrorCode.h"

namespace Vornic
{

CVornicErrorCode::CVornicErrorCode() = default;

CVornicErrorCode::CVornicErrorCode(const CVornicErrorCode& other)
	: m_errorCode(other.m_errorCode)
	, m_message(other.m_message ? std::make_unique<CVornicString>(*other.m_message) : nullptr)
{
}

CVornicErrorCode& CVornicErrorCode::operator=(const CVornicErrorCode& other)
{
	if (this != &other)
	{
		m_errorCode = other.m_errorCode;
		m_message = other.m_message ? std::make_unique<CVornicString>(*other.m_message) : nullptr;
	}
	return *this;
}

CVornicErrorCode::~CVornicErrorCode() = default;

CVornicString CVornicErrorCode::TranslateErrorCodeIntoMessage(int)
{
	return CVornicString(L"Unknown Error");
}

// A message alone makes the value true, even with code 0 or an empty text.
CVornicErrorCode::operator bool() const
{
	return m_message != nullptr || m_errorCode != 0;
}

void CVornicErrorCode::SetErrorCode(int code)
{
	m_errorCode = code;
}

int CVornicErrorCode::ErrorCode() const
{
	return m_errorCode;
}

void CVornicErrorCode::SetMessage(CVornicString message)
{
	m_message = std::make_unique<CVornicString>(message);
}

// An explicit message wins; otherwise the virtual translation is asked, so a subclass's wording
// appears here.
CVornicString CVornicErrorCode::Message()
{
	return m_message ? *m_message : TranslateErrorCodeIntoMessage(m_errorCode);
}

} // namespace Vornic
