#pragma once

#include "VornicArchivable.h"

namespace Vornic
{

// RGBA colour of four doubles in 0..1; opaque black by default.
class CVornicColor : public CVornicArchivable
{
public:
	CVornicColor();
	CVornicColor(double r, double g, double b, double a);
	CVornicColor(const CVornicColor& other);
	CVornicColor& operator=(const CVornicColor& other);
	~CVornicColor() override;

	// Setters that scale red, green and blue down when one exceeds 1 and clamp alpha at 1.
	void SetRGBA(double r, double g, double b, double a);
	void SetRGBA256(int r, int g, int b, int a);
	// Raw setters: the value is stored as given.
	void SetR(double r);
	void SetG(double g);
	void SetB(double b);
	void SetA(double a);
	void Clear();

	double R() const;
	double G() const;
	double B() const;
	double A() const;

	void EnforceColorLimits();
	void MultiplyBy(double f);
	CVornicColor operator*(double f);

	// Red, green and blue within 1e-9; alpha is not compared.
	bool operator==(const CVornicColor& other) const;
	bool operator!=(const CVornicColor& other) const;
	// Exact order on red, green, blue, then alpha.
	bool operator<(const CVornicColor& other) const;
	bool IsGrayScale() const;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

private:
	double m_red = 0.0;
	double m_green = 0.0;
	double m_blue = 0.0;
	double m_alpha = 1.0;
};

} // namespace Vornic
