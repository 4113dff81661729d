/* The program's web page: the web button's caption and what it and the
   dialog's picture open. Plain C, so that the resource script can use it. */
#ifndef GOSSAMIRE_RESOURCES_WEB_ADDRESS_H
#define GOSSAMIRE_RESOURCES_WEB_ADDRESS_H

#define GOSSAMIRE_WEB_ADDRESS "https://marrowfen.example/gossamire/"

#endif
