#pragma once

#include <QByteArray>
#include <QString>

// Shows a folder again at another place for as long as it lives; mounting needs root.
class BindMount final
{
public:
    BindMount(const QString &source, const QString &target);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_target;
    bool m_mounted;
};
