/*
 * Holds the texts of the user messages as named, hidden-window labels, built in order into one
 * layout beside a TjanLanguage child. Callers read a label's text when they build a message.
 */
#include "Tfm_msg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/TjanLanguage.h"

Tfm_msg::Tfm_msg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fm_msg"));
    setWindowTitle(QStringLiteral("fm_msg"));
    auto *l = new QVBoxLayout(this);
    // Makes a named child label, adds it to the layout and returns it for its member.
    const auto label = [this, l](const char *name, const QString &text) {
        auto *lbl = new QLabel(text, this);
        lbl->setObjectName(QLatin1String(name));
        l->addWidget(lbl);
        return lbl;
    };
    msg07 = label("msg07", QStringLiteral("Este cartucho está tocando. Aguarde-o parar."));
    msg08 = label("msg08", QStringLiteral("Origem inválida"));
    // msg101 ends and msg102 begins with a space, so a cart number such as 5 reads "O cartucho nº
    // 5 ainda está tocando".
    msg101 = label("msg101", QStringLiteral("O cartucho nº  "));
    msg102 = label("msg102", QStringLiteral(" ainda está tocando. Aguarde-o parar."));
    msg13 = label("msg13", QStringLiteral("Este cartucho está carregado como próximo. Descarregue-o antes."));
    msg103 =
        label("msg103", QStringLiteral(" está carregado como próximo. Aguarde-o tocar ou descarregue-o."));
    msg11 = label("msg11", QStringLiteral("Deseja apagar o(s) arquivo(s) selecionado(s)?"));
    msg12 = label("msg12", QStringLiteral("Deseja sair?"));
    janLanguage1 = new components::TjanLanguage(this);
    janLanguage1->setObjectName(QStringLiteral("janLanguage1"));
}
