#pragma once

#include "VornicLog.h"

namespace Vornic
{

// Appends lines to a file, opening and closing it for every write.
class CVornicFileLog : public CVornicLog
{
public:
	explicit CVornicFileLog(CVornicString const& path);

	void PerformLog(CVornicString& text) override;
	void PerformLog(std::vector<CVornicString>& lines) override;

	CVornicString Path() const;

private:
	CVornicString m_path;
};

} // namespace Vornic
